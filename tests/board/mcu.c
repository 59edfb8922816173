// SPDX-License-Identifier: GPL-3.0-or-later
#include "mcu.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "avr_flash.h"
#include "avr_uart.h"
#include "sim_avr.h"
#include "sim_core.h"
#include "sim_cycle_timers.h"
#include "sim_interrupts.h"
#include "sim_io.h"

enum {
    MCUSR_ADDR = 0x54,
    SPMCSR_ADDR = 0x57,
    SPMEN = 1 << 0,
    PGERS = 1 << 1,
    PGWRT = 1 << 2,
    RWWSRE = 1 << 4,
    RWWSB = 1 << 6,
    USART_FIRST = 0xC0,
    USART_LAST = 0xC6,
    STALL_STEP = 64, /* cycles the peripherals advance per step while the CPU is halted */
};

struct velko_mcu {
    avr_t* avr;
    velko_mcu_hooks hooks;
    avr_uart_t* uart; /* only its interrupt vectors are used */
    avr_io_t reset_watch;
    avr_io_t* flash_io;
    int (*flash_ioctl)(avr_io_t* io, uint32_t ctl, void* param);

    uint64_t epoch; /* cycles counted before simavr last restarted its count */
    avr_cycle_count_t last_cycle;
    int brk;
    int hung;

    int spm_busy;
    int spm_stall;
    uint64_t spm_busy_until;
    uint64_t spm_cycles;

    int tx_vector_raised;
};

static velko_mcu* mcu_of(avr_t* avr) {
    return (velko_mcu*)avr->custom.data;
}

static void note_cycle(velko_mcu* m) {
    if (m->avr->cycle < m->last_cycle) m->epoch += m->last_cycle;
    m->last_cycle = m->avr->cycle;
}

uint64_t velko_mcu_now(const velko_mcu* m) {
    /* A reset inside the last instruction may have restarted simavr's count. */
    if (m->avr->cycle < m->last_cycle) return m->epoch + m->last_cycle + m->avr->cycle;
    return m->epoch + m->avr->cycle;
}

static uint8_t usart_read(avr_t* avr, avr_io_addr_t addr, void* param) {
    velko_mcu* m = (velko_mcu*)param;
    uint8_t v = m->hooks.usart_read(m->hooks.ctx, addr);
    avr->data[addr] = v;
    return v;
}

static void usart_write(avr_t* avr, avr_io_addr_t addr, uint8_t v, void* param) {
    (void)avr;
    velko_mcu* m = (velko_mcu*)param;
    m->hooks.usart_write(m->hooks.ctx, addr, v);
    m->brk = 1;
}

/* simavr runs the reset handlers of its modules in a list; this one only tells
 * the board that a reset happened, whoever caused it. */
static void reset_watch_reset(avr_io_t* io) {
    velko_mcu* m = (velko_mcu*)((char*)io - offsetof(velko_mcu, reset_watch));
    note_cycle(m);
    m->hung = 0;
    m->spm_busy = 0;
    m->spm_stall = 0;
    m->tx_vector_raised = 0;
    m->brk = 1;
    if (m->hooks.after_reset) m->hooks.after_reset(m->hooks.ctx);
}

static void spm_finish(velko_mcu* m) {
    m->avr->data[SPMCSR_ADDR] &= (uint8_t) ~(SPMEN | PGERS | PGWRT);
    m->spm_busy = 0;
    m->spm_stall = 0;
}

/* simavr erases and writes a page at once; the part needs tWD_FLASH for each,
 * with SPMEN set until it is done, so firmware busy-waits as on the bench. */
static int flash_ioctl(avr_io_t* io, uint32_t ctl, void* param) {
    velko_mcu* m = mcu_of(io->avr);
    if (ctl != AVR_IOCTL_FLASH_SPM) return m->flash_ioctl(io, ctl, param);
    avr_t* avr = io->avr;
    if (m->spm_busy) return 0; /* the part ignores SPM while an erase or write runs */
    const uint8_t spmcsr = avr->data[SPMCSR_ADDR];
    const uint16_t z = (uint16_t)(avr->data[30] | (avr->data[31] << 8));
    const uint16_t page = (uint16_t)(z & ~(VELKO_PAGE_SIZE - 1));
    /* The Nano's lock bits (0x0F) keep SPM out of the boot section: the part
     * ignores an erase or write there, so a bootloader never overwrites itself. */
    if ((spmcsr & SPMEN) && (spmcsr & (PGERS | PGWRT)) && avr->reset_pc != 0 &&
        z >= avr->reset_pc) {
        spm_finish(m);
        return 0;
    }
    int verdict = VELKO_PAGE_WRITE;
    if ((spmcsr & SPMEN) && (spmcsr & PGWRT) && m->hooks.page_write)
        verdict = m->hooks.page_write(m->hooks.ctx, page);
    if (verdict == VELKO_PAGE_HANG) {
        velko_mcu_hang(m);
        return 0;
    }
    int res = m->flash_ioctl(io, ctl, param);
    /* simavr has taken the page buffer in; the erase before left the page 0xFF. */
    if (verdict == VELKO_PAGE_DROP) memset(avr->flash + page, 0xFF, VELKO_PAGE_SIZE);
    if (!(spmcsr & SPMEN)) return res;
    if (spmcsr & (PGERS | PGWRT)) {
        m->spm_busy = 1;
        m->spm_busy_until = velko_mcu_now(m) + m->spm_cycles;
        avr->data[SPMCSR_ADDR] |= (uint8_t)(SPMEN | (spmcsr & (PGERS | PGWRT)));
        if (z >= VELKO_NRWW_START)
            m->spm_stall = 1;
        else
            avr->data[SPMCSR_ADDR] |= RWWSB;
        m->brk = 1;
    } else if (spmcsr & RWWSRE) {
        avr->data[SPMCSR_ADDR] &= (uint8_t)~RWWSB;
    }
    return res;
}

/* The board keeps real time itself; simavr must never sleep on its own. */
static void no_sleep(avr_t* avr, avr_cycle_count_t how_long) {
    (void)avr;
    (void)how_long;
}

/* simavr warns about peripheral modes it lacks even when firmware never uses
 * them; only errors are worth a line unless asked for more. */
static int log_level = LOG_ERROR;

void velko_mcu_log_warnings(int on) {
    log_level = on ? LOG_WARNING : LOG_ERROR;
}

static void quiet_logger(avr_t* avr, const int level, const char* format, va_list ap) {
    if (avr && level > log_level) return;
    fputs("velko-board: simavr: ", stderr);
    vfprintf(stderr, format, ap);
}

static uint32_t boot_reset_vector(uint8_t high_fuse) {
    if (high_fuse & 0x01) return 0; /* BOOTRST unprogrammed: reset starts the application */
    static const uint32_t boot_words[4] = {2048, 1024, 512, 256}; /* by BOOTSZ1:0 */
    return VELKO_FLASH_SIZE - 2 * boot_words[(high_fuse >> 1) & 0x03];
}

velko_mcu* velko_mcu_create(uint32_t clock_hz, uint8_t high_fuse, const velko_mcu_hooks* hooks) {
    avr_global_logger_set(quiet_logger);
    avr_t* avr = avr_make_mcu_by_name("atmega328p");
    if (!avr) return NULL;
    velko_mcu* m = (velko_mcu*)calloc(1, sizeof *m);
    m->avr = avr;
    m->hooks = *hooks;
    avr_init(avr);
    avr->frequency = clock_hz;
    avr->custom.data = m;
    avr->sleep = no_sleep;
    avr->log = LOG_WARNING;
    avr->fuse[AVR_FUSE_LOW] = 0xFF; /* external crystal, slowest start-up */
    avr->fuse[AVR_FUSE_HIGH] = high_fuse;
    avr->fuse[AVR_FUSE_EXT] = 0xFD; /* brown-out at 2.7 V */
    avr->reset_pc = boot_reset_vector(high_fuse);
    m->spm_cycles = (uint64_t)clock_hz * 45 / 10000; /* tWD_FLASH, 4.5 ms per erase or write */

    for (avr_io_t* io = avr->io_port; io; io = io->next) {
        if (strcmp(io->kind, "uart") == 0 && !m->uart) m->uart = (avr_uart_t*)io;
        if (strcmp(io->kind, "flash") == 0) m->flash_io = io;
    }
    if (!m->uart || !m->flash_io) {
        fprintf(stderr, "velko-board: simavr lacks the USART or flash module\n");
        velko_mcu_destroy(m);
        return NULL;
    }
    m->flash_ioctl = m->flash_io->ioctl;
    m->flash_io->ioctl = flash_ioctl;

    /* The USART registers belong to the board's own model: simavr's UART has a
     * deep input FIFO and no line timing. Replace, do not chain, its handlers. */
    for (uint16_t a = USART_FIRST; a <= USART_LAST; ++a) {
        if (a == 0xC3) continue; /* reserved */
        avr->io[AVR_DATA_TO_IO(a)].r.c = usart_read;
        avr->io[AVR_DATA_TO_IO(a)].r.param = m;
        avr->io[AVR_DATA_TO_IO(a)].w.c = usart_write;
        avr->io[AVR_DATA_TO_IO(a)].w.param = m;
    }

    m->reset_watch.kind = "velko-reset-watch";
    m->reset_watch.reset = reset_watch_reset;
    avr_register_io(avr, &m->reset_watch);
    return m;
}

void velko_mcu_destroy(velko_mcu* m) {
    if (!m) return;
    if (m->avr) {
        avr_terminate(m->avr);
        free(m->avr);
    }
    free(m);
}

uint8_t* velko_mcu_flash(velko_mcu* m) {
    return m->avr->flash;
}
uint32_t velko_mcu_reset_vector(const velko_mcu* m) {
    return m->avr->reset_pc;
}
uint32_t velko_mcu_pc(const velko_mcu* m) {
    return m->avr->pc;
}

void velko_mcu_reset(velko_mcu* m, uint8_t mcusr) {
    note_cycle(m);
    avr_reset(m->avr);
    note_cycle(m);
    m->avr->data[MCUSR_ADDR] = mcusr;
}

void velko_mcu_request_break(velko_mcu* m) {
    m->brk = 1;
}

void velko_mcu_hang(velko_mcu* m) {
    m->hung = 1;
    m->brk = 1;
}

int velko_mcu_hung(const velko_mcu* m) {
    return m->hung;
}

void velko_mcu_run_until(velko_mcu* m, uint64_t until) {
    avr_t* avr = m->avr;
    m->brk = 0;
    while (!m->brk) {
        const uint64_t now = velko_mcu_now(m);
        if (now >= until) break;
        if (m->hung) {
            /* Nothing runs, but time does. */
            avr->cycle += until - now;
            note_cycle(m);
            break;
        }
        if (m->spm_busy && now >= m->spm_busy_until) spm_finish(m);
        if (m->spm_stall) {
            uint64_t step = until - now;
            if (m->spm_busy_until - now < step) step = m->spm_busy_until - now;
            if (step > STALL_STEP) step = STALL_STEP;
            avr->cycle += step;
            note_cycle(m);
            avr_cycle_timer_process(avr);
            continue;
        }
        int state = avr_run(avr);
        note_cycle(m);
        if (state == cpu_Done) {
            /* simavr gives up on an endless loop with interrupts off; firmware
             * does that on purpose to let the watchdog reset the part. */
            avr->state = cpu_Running;
        } else if (state == cpu_Crashed) {
            fprintf(stderr, "velko-board: the CPU crashed at 0x%04X; it stays halted until reset\n",
                    (unsigned)avr->pc);
            m->hung = 1;
        }
    }
}

static avr_int_vector_t* usart_vector(velko_mcu* m, enum velko_usart_vector v) {
    switch (v) {
        case VELKO_USART_RX:
            return &m->uart->rxc;
        case VELKO_USART_UDRE:
            return &m->uart->udrc;
        default:
            return &m->uart->txc;
    }
}

void velko_mcu_usart_irq(velko_mcu* m, enum velko_usart_vector v, int condition, int enabled) {
    avr_t* avr = m->avr;
    avr_int_vector_t* vec = usart_vector(m, v);
    /* simavr checks the enable bit in its data space; mirror the model's. */
    if (enabled)
        avr->data[vec->enable.reg] |= (uint8_t)(1 << vec->enable.bit);
    else
        avr->data[vec->enable.reg] &= (uint8_t) ~(1 << vec->enable.bit);
    if (condition && enabled) {
        if (!vec->pending) avr_raise_interrupt(avr, vec);
        if (v == VELKO_USART_TX) m->tx_vector_raised = 1;
    } else {
        if (vec->pending) avr_clear_interrupt(avr, vec);
        if (v == VELKO_USART_TX) m->tx_vector_raised = 0;
    }
}

int velko_mcu_take_tx_vector(velko_mcu* m) {
    if (m->tx_vector_raised && !m->uart->txc.pending) {
        m->tx_vector_raised = 0;
        return 1;
    }
    return 0;
}

uint64_t velko_mcu_spm_busy_until(const velko_mcu* m) {
    return m->spm_busy ? m->spm_busy_until : 0;
}
