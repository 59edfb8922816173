// SPDX-License-Identifier: GPL-3.0-or-later
/* libvelko-cable.so: the USB cable with modem lines between a host program and
 * the virtual board. Preloaded (LD_PRELOAD) into the program that opens the
 * board's pseudo-terminal, it wraps ioctl(): a modem-line request that the
 * kernel refuses on a pty slave goes to the board listening for that pty, and
 * succeeds once the board has answered. Every other call, and every call when
 * no board listens, gets the kernel's own result. The library takes itself
 * out of LD_PRELOAD at load, so the programs this one starts run without it. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <poll.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "modem_wire.h"

/* The board answers from its loop, which sleeps half a millisecond at most;
 * a board that is stopped or gone must not hang the host for long. */
#define REPLY_WAIT_MS 500

typedef int (*ioctl_fn)(int, unsigned long, ...);

static ioctl_fn next; /* the ioctl() the library stands in front of */

static ioctl_fn next_ioctl(void) {
    ioctl_fn fn = __atomic_load_n(&next, __ATOMIC_ACQUIRE);
    if (!fn) {
        void* sym = dlsym(RTLD_NEXT, "ioctl");
        memcpy(&fn, &sym, sizeof fn);
        __atomic_store_n(&next, fn, __ATOMIC_RELEASE);
    }
    return fn;
}

static int modem_op(unsigned long request) {
    switch (request) {
        case TIOCMBIS:
            return VELKO_MODEM_SET_BITS;
        case TIOCMBIC:
            return VELKO_MODEM_CLEAR_BITS;
        case TIOCMSET:
            return VELKO_MODEM_SET_ALL;
        case TIOCMGET:
            return VELKO_MODEM_GET;
        default:
            return 0;
    }
}

/* The pty number of a slave descriptor; 0 when 'fd' is no pty slave. */
static int pty_number(int fd, unsigned* pty) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
    const unsigned maj = major(st.st_rdev);
    if (maj < VELKO_PTY_SLAVE_MAJOR_FIRST || maj > VELKO_PTY_SLAVE_MAJOR_LAST) return 0;
    *pty = (maj - VELKO_PTY_SLAVE_MAJOR_FIRST) * 256u + minor(st.st_rdev);
    return 1;
}

/* One request to the board and its answer; 1 when the board answered. */
static int ask_board(unsigned pty, int op, int* bits) {
    struct sockaddr_un board = {.sun_family = AF_UNIX};
    const int len = velko_modem_socket_name(board.sun_path + 1, sizeof board.sun_path - 1, pty);
    if (len < 0) return 0;
    const socklen_t board_len = (socklen_t)(offsetof(struct sockaddr_un, sun_path) + 1 + len);

    const int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return 0;
    /* An address of our own (the kernel picks an abstract one) for the reply. */
    const struct sockaddr_un self = {.sun_family = AF_UNIX};
    int answered = 0;
    const struct velko_modem_msg ask = {VELKO_MODEM_MAGIC, (uint32_t)op, (uint32_t)*bits};
    if (bind(s, (const struct sockaddr*)&self, sizeof(sa_family_t)) == 0 &&
        sendto(s, &ask, sizeof ask, 0, (const struct sockaddr*)&board, board_len) ==
            (ssize_t)sizeof ask) {
        struct pollfd p = {s, POLLIN, 0};
        while (poll(&p, 1, REPLY_WAIT_MS) > 0) {
            struct velko_modem_msg reply;
            if (recv(s, &reply, sizeof reply, 0) != (ssize_t)sizeof reply) break;
            if (reply.magic != VELKO_MODEM_MAGIC || reply.op != (uint32_t)op) continue;
            *bits = (int)reply.bits;
            answered = 1;
            break;
        }
    }
    close(s);
    return answered;
}

int ioctl(int fd, unsigned long request, ...) {
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    const ioctl_fn next = next_ioctl();
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    const int result = next(fd, request, arg);
    const int op = modem_op(request);
    if (result == 0 || op == 0 || arg == NULL) return result;
    const int refused = errno;
    unsigned pty = 0;
    /* Only where the kernel has no modem lines to offer. */
    if ((refused == ENOTTY || refused == EINVAL) && pty_number(fd, &pty)) {
        int bits = op == VELKO_MODEM_GET ? 0 : *(const int*)arg;
        if (ask_board(pty, op, &bits)) {
            if (op == VELKO_MODEM_GET) *(int*)arg = bits;
            return 0;
        }
    }
    errno = refused;
    return result;
}

/* Drops every LD_PRELOAD entry that names this library. */
__attribute__((constructor)) static void leave_the_environment(void) {
    next_ioctl();
    Dl_info info;
    const char* list = getenv("LD_PRELOAD");
    if (!list || !dladdr((const void*)&next, &info) || !info.dli_fname) return;
    const char* slash = strrchr(info.dli_fname, '/');
    const char* own = slash ? slash + 1 : info.dli_fname;
    const size_t own_len = strlen(own);

    char* kept = malloc(strlen(list) + 1);
    if (!kept) return;
    size_t out = 0;
    for (const char* p = list; *p;) {
        const size_t n = strcspn(p, " :");
        const char* name = p;
        for (const char* q = p; q < p + n; ++q)
            if (*q == '/') name = q + 1;
        const int ours = (size_t)(p + n - name) == own_len && memcmp(name, own, own_len) == 0;
        if (n > 0 && !ours) {
            if (out > 0) kept[out++] = ' ';
            memcpy(kept + out, p, n);
            out += n;
        }
        p += n;
        if (*p) ++p;
    }
    kept[out] = '\0';
    if (out > 0)
        setenv("LD_PRELOAD", kept, 1);
    else
        unsetenv("LD_PRELOAD");
    free(kept);
}
