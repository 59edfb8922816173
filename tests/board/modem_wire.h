// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/* The virtual board's modem lines. A pseudo-terminal has none (the kernel
 * refuses TIOCMBIS, TIOCMBIC, TIOCMSET and TIOCMGET on it), so the cable
 * library preloaded into the host program (libvelko-cable.so) carries those
 * requests to the board instead: one datagram per request to the board's
 * abstract Unix socket for that pty, one datagram back with the lines as they
 * are then. Shared by the cable (C) and the board (C++). */

#include <stdint.h>
#include <stdio.h>

#define VELKO_MODEM_MAGIC 0x4D444D56u /* "VMDM" */

enum velko_modem_op {
    VELKO_MODEM_SET_BITS = 1,   /* TIOCMBIS */
    VELKO_MODEM_CLEAR_BITS = 2, /* TIOCMBIC */
    VELKO_MODEM_SET_ALL = 3,    /* TIOCMSET */
    VELKO_MODEM_GET = 4         /* TIOCMGET */
};

/* A request, and in the reply the same op with 'bits' the lines now. Bits are
 * the TIOCM_* values. */
struct velko_modem_msg {
    uint32_t magic;
    uint32_t op;
    uint32_t bits;
};

/* Pseudo-terminal slaves are character devices of these majors; the pty's
 * number is its minor (plus 256 for each major above the first). */
#define VELKO_PTY_SLAVE_MAJOR_FIRST 136u
#define VELKO_PTY_SLAVE_MAJOR_LAST 143u

/* The abstract socket name (without its leading NUL) of the board on pty
 * number 'pty'; its length, or a negative number when 'size' is too small. */
static inline int velko_modem_socket_name(char* out, size_t size, unsigned pty) {
    const int n = snprintf(out, size, "velko-board/pts/%u", pty);
    return n >= 0 && (size_t)n < size ? n : -1;
}
