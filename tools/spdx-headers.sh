#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Puts the licence and copyright lines at the top of every file in git that
# has none yet, in the comment syntax of its kind:
#
#   // SPDX-FileCopyrightText: 2026 The Tolvane developers
#   // SPDX-License-Identifier: GPL-3.0-or-later
#
# after a first line that must stay first (#!, <?xml, /* XPM */). Files that
# cannot carry a comment are named in .reuse/dep5 instead. Prints each file
# it changes; fails on a kind it does not know. `reuse lint` checks the result.
#
#   tools/spdx-headers.sh [file...]     (every file in git when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."

# Split, so that reuse does not take these for this file's own lines.
copyright="SPDX-FileCopyrightText"": 2026 The Tolvane developers"
licence="SPDX-License-Identifier"": GPL-3.0-or-later"

# Prints the comment's opening and closing for a file, or nothing.
style() {
  local name=${1##*/}
  name=${name%.in}
  case "$name" in
    *.cpp | *.h | *.hpp | *.c | *.cc | *.rc | *.qml | *.js) echo '// |' ;;
    *.xpm) echo '/* | */' ;;
    *.sh | *.py | *.cmake | CMakeLists.txt | Makefile | *.mk | .clang-format | .clang-tidy | .gitignore | \
      .gitattributes | *.desktop | *.service | *.conf | *.toml | *.yml | *.yaml | *.ps1 | *.nsi | *.nsh | *.cfg | \
      *.ini | *.supp | BLACKLIST) echo '# |' ;;
    *.md | *.xml | *.svg | *.html) echo '<!-- | -->' ;;
    *.[1-9]) echo '.\" |' ;;
    *) head -c 2 "$1" | grep -q '^#!' && echo '# |' ;;
  esac
}

covered_by_dep5() {
  case "$1" in
    *.png | *.jpg | *.ico | *.json | packaging/debian/changelog | packaging/debian/copyright | LICENSE | \
      LICENSES/* | .reuse/* | fuzz/*/corpus/*) return 0 ;;
  esac
  return 1
}

if [ $# -gt 0 ]; then files=("$@"); else mapfile -t files < <(git ls-files); fi
unknown=0
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  covered_by_dep5 "$file" && continue
  head -n 12 "$file" | grep -q 'SPDX-License-Identifier[:]' && continue
  how=$(style "$file") || true
  if [ -z "$how" ]; then
    echo "no comment style known for $file: add one here or name it in .reuse/dep5" >&2
    unknown=1
    continue
  fi
  open=${how%%|*}
  close=${how#*|}
  header="${open}${copyright}${close}"$'\n'"${open}${licence}${close}"
  first=$(head -n 1 "$file")
  case "$first" in '#!'* | '<?xml'* | '/* XPM */') next=$(sed -n 2p "$file") ;; *) next=$first ;; esac
  # Set off from what follows: by a bare comment line before a comment, by a
  # blank line before anything else (roff and XPM take neither).
  opener=${open% }
  if [ -n "$next" ] && [ "$how" != '/* | */' ] && [ "$opener" != '.\"' ]; then
    if [ "${next#"$opener"}" != "$next" ] && [ -n "${close// /}" ]; then
      header+=$'\n'
    elif [ "${next#"$opener"}" != "$next" ]; then
      header+=$'\n'"$opener"
    else
      header+=$'\n'
    fi
  fi
  {
    case "$first" in
      '#!'* | '<?xml'* | '/* XPM */')
        printf '%s\n%s\n' "$first" "$header"
        tail -n +2 "$file"
        ;;
      *)
        printf '%s\n' "$header"
        cat "$file"
        ;;
    esac
  } >"$file.spdx-new"
  chmod --reference="$file" "$file.spdx-new"
  mv "$file.spdx-new" "$file"
  echo "$file"
done
exit $unknown
