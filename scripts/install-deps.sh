#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, running and testing Velko needs on Debian 12.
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
    gcc-avr avr-libc binutils-avr simavr libsimavr-dev arduino-core-avr \
    clang libclang-rt-14-dev clang-format clang-tidy
