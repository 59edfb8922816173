#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs scripts/check-layers.sh over small source trees, each built from a table row, and
# checks its verdict and the line that names the fault.
set -uo pipefail
checker="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# name | expected exit code | text the output must hold | files as "path=include;path=include"
cases=(
    'clean layers|0|app        -> platform      2|app/a.cpp=platform/p.h;app/b.h=platform/p.h;ui/w.cpp=<QWidget>;ui/w.h=app/b.h;main.cpp=ui/w.h;platform/p.h=<QString>'
    'widget header in the core|1|core includes Qt Widgets: src/serial/c.cpp:1: <QComboBox>|serial/c.cpp=<QComboBox>'
    'widget header by module path|1|core includes Qt Widgets: src/app/a.h:1: <QtWidgets/QLabel>|app/a.h=<QtWidgets/QLabel>'
    'widget module header|1|core includes Qt Widgets: src/app/a.h:1: <QtWidgets>|app/a.h=<QtWidgets>'
    'lowercase widget header|1|core includes Qt Widgets: src/log/l.cpp:1: <qmessagebox.h>|log/l.cpp=<qmessagebox.h>'
    'gui header forwarded from widgets|0|check-layers: the core includes no widgets|app/a.cpp=<qaction.h>;app/b.cpp=<QGuiApplication>'
    'ui header in the core|1|core includes ui/: src/flash/f.cpp:1: ui/main_window.h|flash/f.cpp=ui/main_window.h;ui/main_window.h=<QWidget>'
    'ui header by relative path|1|core includes ui/: src/flash/f.cpp:1: ../ui/w.h|flash/f.cpp=../ui/w.h;ui/w.h=<QWidget>'
    'two-folder cycle|1|include cycle between folders: app -> serial -> app|app/a.cpp=serial/s.h;serial/s.h=app/a.h;app/a.h=<QString>'
    'three-folder cycle|1|include cycle between folders: app -> log -> terminal -> app|app/a.h=log/l.h;log/l.h=terminal/t.h;terminal/t.h=app/a.h'
    'same-folder names are no edge|0|check-layers: the core includes no widgets|app/a.cpp=a.h;app/a.h=app/b.h;app/b.h=<QString>'
)

for row in "${cases[@]}"; do
    IFS='|' read -r name want_rc want_text files <<<"$row"
    root="$tmp/${name// /_}/src"
    IFS=';' read -r -a entries <<<"$files"
    for entry in "${entries[@]}"; do
        path=${entry%%=*}
        inc=${entry#*=}
        mkdir -p "$(dirname "$root/$path")"
        case $inc in
        \<*) echo "#include $inc" >>"$root/$path" ;;
        *) echo "#include \"$inc\"" >>"$root/$path" ;;
        esac
    done
    out=$(bash "$checker" "$root" 2>&1)
    rc=$?
    if [ "$rc" != "$want_rc" ]; then
        echo "FAIL [$name]: exit $rc, expected $want_rc"
        echo "$out"
        failures=$((failures + 1))
    elif ! grep -qF -- "$want_text" <<<"$out"; then
        echo "FAIL [$name]: output lacks \"$want_text\""
        echo "$out"
        failures=$((failures + 1))
    fi
done

if [ $failures -gt 0 ]; then exit 1; fi
echo "check-layers verdicts OK"
