// SPDX-License-Identifier: GPL-3.0-or-later
/* The simulated ATmega328P: simavr's core with the board's own USART register
 * hooks and self-programming timing. Plain C, because simavr's headers are C. */
#ifndef VELKO_BOARD_MCU_H
#define VELKO_BOARD_MCU_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct velko_mcu velko_mcu;

typedef struct velko_mcu_hooks {
    void* ctx;
    /* Every access of the firmware to a USART0 register (0xC0..0xC6). */
    uint8_t (*usart_read)(void* ctx, uint16_t addr);
    void (*usart_write)(void* ctx, uint16_t addr, uint8_t value);
    /* After every reset, whatever its cause, with the registers at their reset values. */
    void (*after_reset)(void* ctx);
    /* The firmware starts a flash page write at byte address 'page'; the answer
     * is one of velko_page_verdict. */
    int (*page_write)(void* ctx, uint16_t page);
} velko_mcu_hooks;

enum velko_page_verdict {
    VELKO_PAGE_HANG = 0,  /* the part hangs instead, as a broken bootloader would */
    VELKO_PAGE_WRITE = 1, /* written as the firmware asked */
    VELKO_PAGE_DROP = 2,  /* takes its time but the page stays erased, as worn flash might */
};

enum {
    VELKO_FLASH_SIZE = 32768,
    VELKO_PAGE_SIZE = 128,
    VELKO_NRWW_START = 0x7000, /* the CPU halts while this part of the flash is programmed */
};

/* MCUSR reset cause bits. */
enum { VELKO_PORF = 1 << 0, VELKO_EXTRF = 1 << 1, VELKO_BORF = 1 << 2, VELKO_WDRF = 1 << 3 };

enum velko_usart_vector { VELKO_USART_RX, VELKO_USART_UDRE, VELKO_USART_TX };

/* An ATmega328P at 'clock_hz' with the given high fuse (its BOOTRST and BOOTSZ bits
 * choose where reset starts). NULL if simavr cannot make the part. */
velko_mcu* velko_mcu_create(uint32_t clock_hz, uint8_t high_fuse, const velko_mcu_hooks* hooks);
void velko_mcu_destroy(velko_mcu* m);
/* simavr's warnings on stderr too, not only its errors. */
void velko_mcu_log_warnings(int on);

uint8_t* velko_mcu_flash(velko_mcu* m);
/* Byte address at which reset starts the CPU. */
uint32_t velko_mcu_reset_vector(const velko_mcu* m);
/* Byte address of the next instruction. */
uint32_t velko_mcu_pc(const velko_mcu* m);

/* Resets the part as its RESET pin or power-on would, leaving 'mcusr' as the
 * reset cause the firmware reads. */
void velko_mcu_reset(velko_mcu* m, uint8_t mcusr);

/* Cycles since the part was made, counted on across resets. */
uint64_t velko_mcu_now(const velko_mcu* m);

/* Runs until the cycle count reaches 'until' or a hook asked for a break. */
void velko_mcu_run_until(velko_mcu* m, uint64_t until);
/* Makes velko_mcu_run_until return after the current instruction, so the caller
 * can look at what a hook has changed. */
void velko_mcu_request_break(velko_mcu* m);

/* Freezes the CPU and its peripherals (until the next reset): a hung board. */
void velko_mcu_hang(velko_mcu* m);
int velko_mcu_hung(const velko_mcu* m);

/* Tells the core whether a USART interrupt condition holds; the USART model owns
 * the flags, the core only takes the vector when it is enabled. 'enabled' is the
 * vector's enable bit in UCSR0B. */
void velko_mcu_usart_irq(velko_mcu* m, enum velko_usart_vector v, int condition, int enabled);
/* True once since the last call when the CPU has taken the TX-complete vector. */
int velko_mcu_take_tx_vector(velko_mcu* m);

/* Cycle at which a running flash erase or write ends, 0 when none runs. */
uint64_t velko_mcu_spm_busy_until(const velko_mcu* m);

#ifdef __cplusplus
}
#endif

#endif
