#!/usr/bin/env bash
# Fails when a module includes a header of a module it may not use: the arrows between the
# modules point one way (docs/architecture.md). Tests and benchmarks may use any module; the
# page pipeline's private headers are for the pipeline, its tests and its benchmarks alone.
set -euo pipefail
cd "$(dirname "$0")/.."

# The modules each module may include from, besides itself and the kit.
declare -A allowed=(
    [kit]=""
    [pipeline]="catalog"
    [catalog]=""
    [windows]="catalog"
    [printer]="windows catalog"
    [models]="printer pipeline catalog"
    [driver]="models printer catalog"
    [transports]=""
    [documents]="pipeline printer"
    [host]="pipeline printer windows transports catalog documents"
    [cups]="pipeline catalog"
    [printer-app]="pipeline catalog documents"
)

# The kit's modules, each with the kit modules it may include from besides itself: the
# graphics need no window or display, the modules below them draw nothing.
declare -A kit_allowed=(
    [support]=""
    [kernel]="support"
    [app]="support kernel graphics"
    [storage]="support kernel"
    [graphics]="support kernel app"
    [print]="support kernel app storage graphics"
    [interface]="support kernel app graphics"
)
# The modules that draw but show nothing: they may not include the kit's interface module.
drawing_only="pipeline catalog documents cups printer-app transports"

status=0
declare -A kit_module_of=()
while IFS= read -r header; do
    rest=${header#kit/}
    kit_module_of[${rest#*/}]=${rest%%/*}
done < <(git ls-files 'kit/*/*.h')
while IFS= read -r line; do
    file=${line%%:*}
    name=${line#*#include <}
    name=${name%%>*}
    used=${kit_module_of[$name]-}
    [[ -z $used ]] && continue
    module=${file%%/*}
    if [[ $module == kit ]]; then
        rest=${file#kit/}
        own=${rest%%/*}
        if [[ $used != "$own" && " ${kit_allowed[$own]} " != *" $used "* ]]; then
            echo "check-modules: $file includes <$name> of the kit's $used, which $own may not use" >&2
            status=1
        fi
    elif [[ $used == interface && " $drawing_only " == *" $module "* ]]; then
        echo "check-modules: $file includes <$name> of the kit's interface; $module only draws" >&2
        status=1
    fi
done < <(git ls-files -z '*.cpp' '*.h' | xargs -0 grep -HE '^#include <[A-Za-z0-9]+\.h>' || true)
while IFS= read -r line; do
    file=${line%%:*}
    module=${file%%/*}
    [[ $module == tests || $module == bench ]] && continue
    used=${line#*#include \"}
    used=${used%%/*}
    [[ $used == "$module" || -z ${allowed[$used]+known} ]] && continue
    if [[ -z ${allowed[$module]+known} ]]; then
        echo "check-modules: note: $module is not listed here, its includes are not checked" >&2
    elif [[ " ${allowed[$module]} " != *" $used "* ]]; then
        echo "check-modules: $file includes from $used, which $module may not use" >&2
        status=1
    fi
done < <(git ls-files -z '*.cpp' '*.h' | xargs -0 grep -HE '^#include "[a-z-]+/' || true)
while IFS= read -r file; do
    case $file in
    pipeline/* | tests/pipeline/* | bench/raster/*) ;;
    *)
        echo "check-modules: $file includes a private header of the page pipeline" >&2
        status=1
        ;;
    esac
done < <(git ls-files -z '*.cpp' '*.h' | xargs -0 grep -lE '^#include "pipeline/private/' || true)
exit $status
