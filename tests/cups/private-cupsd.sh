# A private cupsd for tests and benchmarks, sourced by them:
#
#     source tests/cups/private-cupsd.sh
#     private_cupsd_tree ROOT FILTER PPD_DIR   # the server's folders, the filter and the PPDs
#     private_cupsd_start ROOT                 # starts it, sets CUPS_SERVER and cupsd_pid
#     private_cupsd_stop                       # stops it; call it from the caller's EXIT trap
#     private_cupsd_job_state QUEUE JOB        # "state,reasons,message" of a job
#     private_cupsd_wait_for_job QUEUE JOB     # waits, bounded, until the job has stopped
#     private_cupsd_wait_for_format QUEUE TYPE # waits, bounded, until the queue takes TYPE
#     private_cupsd_free_port                  # a free port on 127.0.0.1
#     private_cupsd_conf PORT LOG_LEVEL        # the cupsd.conf lines of such a server
#
# The tree holds the server's own root, spool, cache, state and log folders; cupsd listens
# on a free 127.0.0.1 port with no browsing and no web interface, takes file: devices, and
# lets anyone on 127.0.0.1 manage it. ROOT/out is where the tests' file: devices write.

cupsd_pid=""

private_cupsd_tree() {
    local root=$1 filter=$2 ppds=$3
    # cupsd runs filters as lp and refuses any that is not root-owned 0755 in a root-owned
    # 0755 folder: the tree starts as mktemp's 0700 and is opened up here.
    chmod 0755 "$root"
    mkdir -p "$root"/{etc/ppd,etc/ssl,spool/tmp,cache,state,log,data,bin/filter,out,docs,home}
    chmod 0755 "$root"/{etc,spool,cache,state,log,data,bin,bin/filter,docs}
    chmod 1777 "$root/out" "$root/spool/tmp"
    for dir in /usr/lib/cups/*; do
        [[ $(basename "$dir") == filter ]] || ln -s "$dir" "$root/bin/"
    done
    ln -s /usr/lib/cups/filter/* "$root/bin/filter/"
    install -m 0755 "$filter" "$root/bin/filter/rastertostipple"
    # The filter runs as lp, which may not reach the build tree: the libraries it was built
    # against come along, found through the server's LD_LIBRARY_PATH.
    mkdir -p "$root/lib"
    chmod 0755 "$root/lib"
    ldd "$filter" | awk -v build="$(dirname "$(dirname "$filter")")/" \
        'index($3, build) == 1 { print $3 }' | xargs -r install -m 0755 -t "$root/lib"
    # The data folder is CUPS's own but for model/, which is the tree's: the PPDs go there,
    # and nothing of the test into the system's /usr/share/cups/model.
    for item in /usr/share/cups/*; do
        [[ $(basename "$item") == model ]] || ln -s "$item" "$root/data/"
    done
    mkdir -p "$root/data/model"
    cp -r "$ppds" "$root/data/model/stipple"
    chmod -R a+rX "$root/data/model"
}

private_cupsd_free_port() {
    local port
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return
        fi
    done
    return 1
}

# private_cupsd_conf PORT LOG_LEVEL: the lines of a cupsd.conf for a server on 127.0.0.1:PORT
# that anyone there may use and manage, with no browsing and no web interface.
private_cupsd_conf() {
    cat <<END
Listen 127.0.0.1:$1
Browsing No
BrowseLocalProtocols none
WebInterface No
LogLevel $2
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow 127.0.0.1
  </Limit>
</Policy>
END
}

private_cupsd_start() {
    local root=$1 port
    port=$(private_cupsd_free_port)
    export CUPS_SERVER=127.0.0.1:$port
    cat >"$root/etc/cups-files.conf" <<END
ServerRoot $root/etc
RequestRoot $root/spool
TempDir $root/spool/tmp
CacheDir $root/cache
StateDir $root/state
DataDir $root/data
ServerBin $root/bin
AccessLog $root/log/access_log
ErrorLog $root/log/error_log
PageLog $root/log/page_log
FileDevice Yes
SystemGroup root
END
    {
        private_cupsd_conf "$port" "${PRIVATE_CUPSD_LOG_LEVEL:-debug}"
        echo "SetEnv LD_LIBRARY_PATH $root/lib"
        echo "MaxLogSize 0"
    } >"$root/etc/cupsd.conf"
    cupsd -f -c "$root/etc/cupsd.conf" -s "$root/etc/cups-files.conf" &
    cupsd_pid=$!
    for _ in $(seq 100); do
        lpstat -r 2>/dev/null | grep -q "is running" && return 0
        kill -0 "$cupsd_pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$root/log/error_log" >&2 || true
    echo "private cupsd: cupsd did not start on $CUPS_SERVER" >&2
    return 1
}

private_cupsd_stop() {
    if [[ -n $cupsd_pid ]]; then
        kill "$cupsd_pid" 2>/dev/null || true
        wait "$cupsd_pid" 2>/dev/null || true
        cupsd_pid=""
    fi
}

private_cupsd_job_state() {
    ipptool -d job="$2" -d user=root -c "ipp://$CUPS_SERVER/printers/$1" \
        "$(dirname "${BASH_SOURCE[0]}")/job-state.test" 2>/dev/null | tail -n +2
}

# Prints the state line once the job has completed, aborted or been cancelled, or after
# 30 seconds whatever its state. PRIVATE_CUPSD_POLL is the time between two looks, 0.1 s
# unless a benchmark asks for finer.
private_cupsd_wait_for_job() {
    local state="" poll=${PRIVATE_CUPSD_POLL:-0.1} deadline=$((SECONDS + 30))
    while ((SECONDS < deadline)); do
        state=$(private_cupsd_job_state "$1" "$2")
        case ${state%%,*} in
        completed | aborted | canceled) break ;;
        esac
        sleep "$poll"
    done
    echo "$state"
}

# Waits, for 30 seconds at most, until the queue takes documents of the MIME type: cupsd
# sets up a new queue's filters from its PPD after lpadmin has returned, and a job that
# comes before that has no way to be printed and is aborted.
private_cupsd_wait_for_format() {
    local deadline=$((SECONDS + 30))
    while ((SECONDS < deadline)); do
        ipptool -q -d format="$2" "ipp://$CUPS_SERVER/printers/$1" \
            "$(dirname "${BASH_SOURCE[0]}")/printer-formats.test" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
