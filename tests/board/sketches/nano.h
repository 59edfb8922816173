// SPDX-License-Identifier: GPL-3.0-or-later
/* What the demo sketches share: the serial port at 115200 8N1 with an
 * interrupt-fed receive ring, a millisecond clock and the on-board LED. */
#ifndef VELKO_SKETCH_NANO_H
#define VELKO_SKETCH_NANO_H

#include <stdint.h>

void nano_init(void);
/* Switches the serial port to 'baud' once what is queued has gone out. */
void nano_set_baud(uint32_t baud);
uint32_t nano_millis(void);
/* The next received byte, or -1 when none waits. */
int nano_getc(void);
void nano_putc(char c);
void nano_puts(const char* s);
void nano_put_number(uint32_t n);
void nano_led(uint8_t on);
uint8_t nano_led_state(void);

#endif
