// SPDX-License-Identifier: GPL-3.0-or-later
/* The demo sketch: greets, counts seconds and answers a few typed commands.
 * Lines end with CR or LF; CR LF counts as one ending. */
#include <stdlib.h>
#include <string.h>

#include "nano.h"

#define LINE_MAX 80

static void reply(const char* s) {
    nano_puts(s);
    nano_puts("\r\n");
}

static void run_command(const char* line) {
    if (strcmp(line, "help") == 0) {
        reply("Commands:");
        reply("  help          this list");
        reply("  led on        switch the LED on");
        reply("  led off       switch the LED off");
        reply("  echo <text>   send <text> back");
        reply("  version       name and version of this sketch");
        reply("  baud <rate>   switch the serial port to <rate>");
    } else if (strcmp(line, "led on") == 0) {
        nano_led(1);
        reply("LED on");
    } else if (strcmp(line, "led off") == 0) {
        nano_led(0);
        reply("LED off");
    } else if (strncmp(line, "echo ", 5) == 0) {
        reply(line + 5);
    } else if (strcmp(line, "echo") == 0) {
        reply("");
    } else if (strncmp(line, "baud ", 5) == 0) {
        uint32_t rate = strtoul(line + 5, 0, 10);
        if (rate < 2400 || rate > 1000000) {
            reply("Rate out of range (2400 to 1000000)");
        } else {
            nano_puts("Switching to ");
            nano_put_number(rate);
            reply(" baud");
            nano_set_baud(rate);
        }
    } else if (strcmp(line, "version") == 0) {
        reply("Velko demo 1.0");
    } else {
        nano_puts("Unknown command: ");
        nano_puts(line);
        reply(" (type help)");
    }
}

int main(void) {
    nano_init();
    reply("Velko demo board ready");
    reply("Type help for the commands.");

    char line[LINE_MAX + 1];
    uint8_t len = 0;
    uint32_t count = 0;
    uint32_t next_tick = 1000;
    for (;;) {
        if ((int32_t)(nano_millis() - next_tick) >= 0) {
            next_tick += 1000;
            nano_puts("count ");
            nano_put_number(++count);
            nano_puts("\r\n");
        }
        int c = nano_getc();
        if (c < 0) continue;
        if (c == '\r' || c == '\n') {
            if (len > 0) {
                line[len] = '\0';
                run_command(line);
                len = 0;
            }
        } else if (len < LINE_MAX) {
            line[len++] = (char)c;
        }
    }
}
