// SPDX-License-Identifier: GPL-3.0-or-later
/* The second sketch, to upload over the demo: blinks the LED twice a second
 * and says so, so the change of firmware shows at a glance. */
#include "nano.h"

int main(void) {
    nano_init();
    nano_puts("Velko blink2 v2.0 ready\r\n");

    uint32_t blinks = 0;
    uint32_t next = 250;
    for (;;) {
        if ((int32_t)(nano_millis() - next) >= 0) {
            next += 250;
            nano_led(!nano_led_state());
            if (nano_led_state()) {
                nano_puts("blink2 #");
                nano_put_number(++blinks);
                nano_puts(" LED on\r\n");
            }
        }
        int c = nano_getc();
        if (c == '?') nano_puts("blink2 v2.0: blinks and counts, nothing else\r\n");
    }
}
