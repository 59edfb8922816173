// SPDX-License-Identifier: GPL-3.0-or-later
#include "nano.h"

#include <avr/interrupt.h>
#include <avr/io.h>
#include <util/atomic.h>

#define RX_RING 64 /* a line and a bit; the host types slower than this drains */

static volatile uint8_t rx_ring[RX_RING];
static volatile uint8_t rx_head, rx_tail;
static volatile uint32_t millis;
static uint8_t tx_used; /* TXC is only meaningful once a character went out */

ISR(USART_RX_vect) {
    uint8_t c = UDR0;
    uint8_t next = (uint8_t)((rx_head + 1) % RX_RING);
    if (next != rx_tail) { /* full: drop, as the Arduino core does */
        rx_ring[rx_head] = c;
        rx_head = next;
    }
}

ISR(TIMER1_COMPA_vect) {
    ++millis;
}

void nano_init(void) {
    nano_set_baud(115200);
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
    UCSR0B = _BV(RXEN0) | _BV(TXEN0) | _BV(RXCIE0);

    /* Timer 1 in CTC mode at 1 kHz: 16 MHz / 64 / 250. */
    TCCR1A = 0;
    TCCR1B = _BV(WGM12) | _BV(CS11) | _BV(CS10);
    OCR1A = 249;
    TIMSK1 = _BV(OCIE1A);

    DDRB |= _BV(DDB5); /* the LED on D13 */
    sei();
}

void nano_set_baud(uint32_t baud) {
    /* Let the last character leave at the old rate. */
    if (tx_used)
        while (!(UCSR0A & _BV(TXC0))) {
        }
    /* Double speed halves the rounding error at the high rates: 115200 from
     * 16 MHz comes out 2.1 % fast, within what the host's receiver takes. */
    uint16_t ubrr = (uint16_t)((F_CPU / 4 / baud + 1) / 2 - 1);
    UCSR0A = _BV(U2X0);
    UBRR0H = (uint8_t)(ubrr >> 8);
    UBRR0L = (uint8_t)ubrr;
}

uint32_t nano_millis(void) {
    uint32_t m;
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE) {
        m = millis;
    }
    return m;
}

int nano_getc(void) {
    if (rx_head == rx_tail) return -1;
    uint8_t c = rx_ring[rx_tail];
    rx_tail = (uint8_t)((rx_tail + 1) % RX_RING);
    return c;
}

void nano_putc(char c) {
    while (!(UCSR0A & _BV(UDRE0))) {
    }
    UCSR0A |= _BV(TXC0); /* writing one clears it */
    UDR0 = (uint8_t)c;
    tx_used = 1;
}

void nano_puts(const char* s) {
    while (*s) nano_putc(*s++);
}

void nano_put_number(uint32_t n) {
    char digits[10];
    uint8_t len = 0;
    do {
        digits[len++] = (char)('0' + n % 10);
        n /= 10;
    } while (n);
    while (len) nano_putc(digits[--len]);
}

void nano_led(uint8_t on) {
    if (on)
        PORTB |= _BV(PORTB5);
    else
        PORTB &= (uint8_t)~_BV(PORTB5);
}

uint8_t nano_led_state(void) {
    return (PORTB & _BV(PORTB5)) != 0;
}
