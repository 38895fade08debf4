#!/bin/sh
# Fails, naming each file, when a C++ or JS file in the repository is not as clang-format writes it.
# Run `clang-format -i` on the files it names to mend them. Libraries copied in from their
# packages (web/js/vendor) stay as their authors wrote them.
cd "$(dirname "$0")/.."
bad=0
for file in $(git ls-files '*.cpp' '*.h' '*.js' '*.mjs' ':!web/js/vendor'); do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "not formatted: $file"
        bad=1
    fi
done
exit $bad
