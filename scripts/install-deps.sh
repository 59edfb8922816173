#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, running and testing Velko needs on Debian 12: the compiler and
# build tools, Qt and ALSA, the test and benchmark libraries, the fonts, and the AVR tools and
# simulator of the virtual board. The analysers only CI runs are installed by .ci/run.
# Run as root, or as a user who may use sudo.
set -e
if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
    build-essential cmake ninja-build pkg-config \
    qt6-base-dev libasound2-dev \
    libgtest-dev libgmock-dev libbenchmark-dev \
    fonts-liberation fonts-dejavu-core \
    gcc-avr avr-libc binutils-avr simavr libsimavr-dev arduino-core-avr
