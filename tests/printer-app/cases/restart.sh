# The state over a restart: a server killed with jobs printing, waiting and just accepted,
# a state directory that is full or read-only, and a state file that is damaged.

# submit_job PRINTER FILE [NAME]: sends FILE with Print-Job, named NAME (ipptool's escapes
# allowed), and sets job_id once it is accepted.
submit_job() {
    timeout 60 ipptool -tv -d jobname="${3:-$(basename "$2")}" -f "$2" "$server/ipp/print/$1" \
        "$here/print-job-named.test" >"$work/submit.txt" 2>&1 ||
        { cat "$work/submit.txt" >&2; fail "cannot submit $2"; }
    job_id=$(sed -n 's/.*job-id (integer) = //p' "$work/submit.txt" | head -1)
}

# job_attributes PRINTER ID: every attribute of the job, into $work/job.txt.
job_attributes() {
    cat >"$work/job-all.test" <<'TEST'
{
    NAME "Get-Job-Attributes"
    OPERATION Get-Job-Attributes
    GROUP operation-attributes-tag
    ATTR charset attributes-charset utf-8
    ATTR language attributes-natural-language en
    ATTR uri printer-uri $uri
    ATTR integer job-id $job
    ATTR keyword requested-attributes all
    STATUS successful-ok
}
TEST
    timeout 10 ipptool -tv -d job="$2" "$server/ipp/print/$1" "$work/job-all.test" \
        >"$work/job.txt" 2>&1 || true
}

# wait_for_job PRINTER ID STATE...: waits, bounded, until the job is in one of the states.
wait_for_job() {
    local printer=$1 id=$2 tries
    shift 2
    for tries in $(seq 600); do
        job_attributes "$printer" "$id"
        [[ " $* " == *" $(job_state) "* ]] && return 0
        sleep 0.1
    done
    cat "$work/job.txt" >&2
    fail "job $id did not become $*"
}

kill_app() {
    kill -9 "$app_pid"
    wait "$app_pid" 2>/dev/null || true
}

# kill -9 while a long job prints, with a job waiting behind it and one accepted the moment
# before, whose name holds a line break: after a restart the interrupted job is aborted with
# a reason, the two others print with no new job to wake the printer, each attribute of a
# restored job is there once, and no job id comes back.
case_restart_kill() {
    {
        echo '%!PS'
        local page
        for page in $(seq 400); do
            echo "<< /PageSize [612 792] >> setpagedevice /Helvetica findfont 24 scalefont setfont"
            echo "72 700 moveto (Page $page) show 0 0 612 400 rectfill showpage"
        done
    } >"$work/long.ps"
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile="$work/long.pdf" "$work/long.ps"
    printf 'Waiting behind the long job.\n' >"$work/waiting.txt"
    printf 'Accepted just before the kill.\n' >"$work/last.txt"
    start_app
    add_printer desk
    submit_job desk "$work/long.pdf"
    local long=$job_id
    wait_for_job desk "$long" processing
    submit_job desk "$work/waiting.txt"
    local waiting=$job_id
    submit_job desk "$work/last.txt" 'Accepted\nlast'
    local last=$job_id
    kill_app

    : >"$work/desk.bj"
    start_app
    wait_for_job desk "$long" aborted canceled completed
    [[ $(job_state) == aborted ]] || fail "the interrupted job is $(job_state), not aborted"
    grep -q 'job-state-message (.*) = .*stopped while this job printed' "$work/job.txt" ||
        { cat "$work/job.txt" >&2; fail "the interrupted job does not say why it was aborted"; }
    local id
    for id in "$waiting" "$last"; do
        wait_for_job desk "$id" completed aborted canceled
        expect_completed "restored job $id"
        local attribute
        for attribute in job-id job-name job-originating-user-name job-printer-uri job-uri job-uuid; do
            [[ $(sed -n '/\[PASS\]/,$p' "$work/job.txt" | grep -c "^ *$attribute (") == 1 ]] ||
                { cat "$work/job.txt" >&2; fail "restored job $id does not carry $attribute once"; }
        done
    done
    [[ $(page_count "$work/desk.bj") == 2 ]] ||
        fail "the restored jobs printed $(page_count "$work/desk.bj") pages, not 2"
    [[ -z $(find "$work/state/spool" -name "*j$(printf %09d "$long")-*" ! -name '*.ipp') ]] ||
        fail "the interrupted job's document was left in the spool"
    submit_job desk "$work/last.txt"
    ((job_id > last)) || fail "job id $job_id was given again after the restart"
    stop_app
}

# The state directory on a small tmpfs of the test's own: full, then read-only. An add is
# refused and says so, the log names the cause, and after a restart the state is the one
# before the add.
case_restart_disk() {
    mkdir -p "$work/state"
    if ! mount -t tmpfs -o size=512k tmpfs "$work/state" 2>/dev/null; then
        echo "SKIP: cannot mount a tmpfs here"
        exit 77
    fi
    trap 'umount -l "$work/state" 2>/dev/null || true; cleanup' EXIT
    start_app
    add_printer desk
    dd if=/dev/zero of="$work/state/filler" bs=4k 2>/dev/null || true
    local mode
    for mode in full read-only; do
        if [[ $mode == read-only ]]; then
            rm "$work/state/filler"
            mount -o remount,ro "$work/state" || fail "cannot make the state read-only"
            start_app
        fi
        : >"$work/more.bj"
        if "$app" add -u "$server" -d more -m bjc-600 -v "file://$work/more.bj" \
            >"$work/add.txt" 2>&1; then
            fail "$mode state directory: the add succeeded"
        fi
        [[ -s $work/add.txt ]] || fail "$mode state directory: the failed add says nothing"
        grep -q "Cannot save the state.*$( [[ $mode == full ]] && echo 'No space' || echo 'Read-only')" \
            "$work/app.log" || fail "$mode state directory: the log does not say why"
        printer_list >"$work/printers.txt"
        [[ $(cat "$work/printers.txt") == desk ]] ||
            { cat "$work/printers.txt" >&2; fail "$mode state directory: the printers are not desk alone"; }
        stop_app
        start_app
        printer_list >"$work/printers.txt"
        [[ $(cat "$work/printers.txt") == desk ]] ||
            { cat "$work/printers.txt" >&2; fail "$mode state directory: after a restart the printers are not desk alone"; }
        stop_app
    done
    mount -o remount,rw "$work/state"
}

# A damaged state file: the server refuses to start, says what is wrong with which file, and
# leaves the file as it was.
case_restart_damaged() {
    start_app
    add_printer desk
    add_printer office
    stop_app
    local state=$work/state/stipple-printer-app.state good=$work/good.state
    cp "$state" "$good"
    local lines_to_printer
    lines_to_printer=$(grep -n '^</Printer>' "$good" | head -1 | cut -d: -f1)
    local damage
    while read -r damage; do
        case $damage in
        cut-at-a-line) head -n "$lines_to_printer" "$good" >"$state" ;;
        cut-in-a-line) head -c $(($(stat -c %s "$good") / 2)) "$good" >"$state" ;;
        garbage) head -c 4096 /dev/urandom >"$state" ;;
        text) printf 'This is not a state file.\n' >"$state" ;;
        empty) : >"$state" ;;
        esac
        cp "$state" "$work/damaged.state"
        local port=$((20000 + RANDOM % 30000)) status=0
        timeout 20 "$app" server -o server-hostname=127.0.0.1 -o server-port="$port" \
            -o state-directory="$work/state" -o log-file="$work/app.log" </dev/null \
            >"$work/app.out" 2>&1 || status=$?
        ((status != 0 && status != 124)) || { cat "$work/app.out" >&2; fail "$damage: the server did not refuse the state (exit $status)"; }
        grep -q "stipple-printer-app.state" "$work/app.out" ||
            { cat "$work/app.out" >&2; fail "$damage: the server does not say which file is damaged"; }
        cmp -s "$state" "$work/damaged.state" || fail "$damage: the damaged state file was changed"
    done <<'DAMAGE'
cut-at-a-line
cut-in-a-line
garbage
text
empty
DAMAGE
    cp "$good" "$state"
    start_app
    [[ $(printer_list | sort | tr '\n' ' ') == "desk office " ]] ||
        fail "the whole state file does not restore both printers"
    stop_app
}
