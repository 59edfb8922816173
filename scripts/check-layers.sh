#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints which folder of src/ includes which (with the number of include lines) and fails when
# the core (everything but src/ui/ and src/main.cpp) includes a ui/ header or a Qt Widgets
# header, or when the folders include each other in a cycle.
#
#   scripts/check-layers.sh [SRC_DIR [QT_WIDGETS_INCLUDE_DIR]]
#
# The Qt Widgets headers are read from the installed toolkit, so a widget class added in a
# later Qt release is caught as well.
set -euo pipefail

src=${1:-"$(dirname "$0")/../src"}
widgets_dir=${2:-}
if [ -z "$widgets_dir" ]; then
    for d in /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets; do
        if [ -d "$d" ]; then widgets_dir=$d; break; fi
    done
fi
if [ -z "$widgets_dir" ] || [ ! -d "$widgets_dir" ]; then
    echo "check-layers: no QtWidgets include folder found (is qt6-base-dev installed?)" >&2
    exit 2
fi
if [ ! -d "$src" ]; then
    echo "check-layers: $src is not a folder" >&2
    exit 2
fi
src=$(cd "$src" && pwd)

# A few headers sit in QtWidgets only to forward to their new home in QtGui or QtCore.
declare -A gui_header=()
for f in "$widgets_dir"/../QtGui/* "$widgets_dir"/../QtCore/*; do gui_header[${f##*/}]=1; done
declare -A widget_header=()
for f in "$widgets_dir"/*; do
    [ -n "${gui_header[${f##*/}]:-}" ] || widget_header[${f##*/}]=1
done

declare -A is_folder=()
for d in "$src"/*/; do is_folder[$(basename "$d")]=1; done

# The node a path under src/ belongs to (set in $node): its top folder, or the file itself at
# the top. Plain bash, no subprocess: it runs for every include line.
node_of() {
    case $1 in
    */*) node=${1%%/*} ;;
    *) node=${1%.*} ;;
    esac
}

# Folds "." and ".." out of a relative path (set in $norm).
normalize() {
    local IFS=/ part
    local -a out=()
    for part in $1; do
        case $part in
        "" | .) ;;
        ..) if [ ${#out[@]} -gt 0 ]; then unset 'out[${#out[@]}-1]'; else out+=(..); fi ;;
        *) out+=("$part") ;;
        esac
    done
    norm="${out[*]}"
}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
violations=0

while IFS= read -r -d '' file; do
    rel=${file#"$src"/}
    node_of "$rel"
    from=$node
    here=${rel%/*}
    [ "$here" != "$rel" ] || here=
    core=1
    if [ "$from" = ui ] || [ "$rel" = main.cpp ]; then core=0; fi
    while IFS= read -r line; do
        lineno=${line%%:*}
        text=${line#*:}
        if [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
            inc=${BASH_REMATCH[1]}
            # A name next to the including file stays in its folder; otherwise it is
            # relative to src/, as the build's include path has it.
            if [ -e "${file%/*}/$inc" ]; then
                normalize "$here/$inc"
            else
                normalize "$inc"
            fi
            case $norm in */*) ;; *) continue ;; esac
            node_of "$norm"
            to=$node
            [ -n "${is_folder[$to]:-}" ] || continue
            if [ "$to" != "$from" ]; then echo "$from $to" >>"$edges"; fi
            if [ $core = 1 ] && [ "$to" = ui ]; then
                echo "core includes ui/: src/$rel:$lineno: $inc" >&2
                violations=$((violations + 1))
            fi
        elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
            inc=${BASH_REMATCH[1]}
            [ $core = 1 ] || continue
            name=${inc##*/}
            if [[ $inc == QtWidgets || $inc == QtWidgets/* ]] || [ -n "${widget_header[$name]:-}" ]; then
                echo "core includes Qt Widgets: src/$rel:$lineno: <$inc>" >&2
                violations=$((violations + 1))
            fi
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) -print0 | sort -z)

echo "Folder graph of src/ (folder -> folder it includes: include lines)"
sort "$edges" | uniq -c | awk '{ printf "  %-10s -> %-10s %4d\n", $2, $3, $1 }'

# Depth-first search over the folder graph; every edge back into the current path closes a
# cycle, printed as the path around it.
cycles=$(sort -u "$edges" | awk '
    { out[$1] = out[$1] " " $2; nodes[$1] = 1; nodes[$2] = 1 }
    function visit(n,    i, k, m, list, cyc) {
        state[n] = 1; path[++depth] = n
        k = split(out[n], list, " ")
        for (i = 1; i <= k; i++) {
            m = list[i]
            if (state[m] == 1) {
                cyc = m
                for (j = depth; j >= 1 && path[j] != m; j--) ;
                for (j = j + 1; j <= depth; j++) cyc = cyc " -> " path[j]
                print cyc " -> " m
            } else if (state[m] == 0) {
                visit(m)
            }
        }
        depth--; state[n] = 2
    }
    END {
        n = 0
        for (x in nodes) sorted[++n] = x
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
                t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
            }
        for (i = 1; i <= n; i++) state[sorted[i]] = 0
        for (i = 1; i <= n; i++) if (state[sorted[i]] == 0) visit(sorted[i])
    }')
if [ -n "$cycles" ]; then
    while IFS= read -r c; do echo "include cycle between folders: $c" >&2; done <<<"$cycles"
    violations=$((violations + $(wc -l <<<"$cycles")))
fi

if [ $violations -gt 0 ]; then
    echo "check-layers: $violations problem(s)" >&2
    exit 1
fi
echo "check-layers: the core includes no widgets and the folders form no cycle"
