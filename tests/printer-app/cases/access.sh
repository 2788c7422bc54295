# Who may do what. Administration (adding and deleting printers, cancelling another user's
# job, shutting down, the web interface's forms and the log) is for root, the server's
# administrators' group and whoever proves to be one of them; printing is for everyone.
# Each request that must be refused is refused, leaves no printer and no file behind, and
# the server still answers after it; then the same requests from those who may are allowed.

# access_setup: the IPP requests as ipptool files, a throwaway administrators' group with a
# throwaway member and a throwaway user outside it, all removed again when the test ends.
access_setup() {
    [[ $(id -u) -eq 0 ]] || { echo "SKIP: the access cases make users, as root"; exit 77; }
    local tool
    for tool in useradd userdel groupadd groupdel chpasswd runuser curl; do
        command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
    done
    access_group=stpgrp$$
    admin_user=stpadm$$
    plain_user=stpusr$$
    admin_password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    plain_password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    trap 'access_cleanup; cleanup' EXIT
    groupadd "$access_group"
    useradd -M -N -G "$access_group" -s /usr/sbin/nologin "$admin_user"
    useradd -M -N -s /usr/sbin/nologin "$plain_user"
    printf '%s:%s\n%s:%s\n' "$admin_user" "$admin_password" "$plain_user" "$plain_password" |
        chpasswd
    access_requests "$work/requests"
}

access_cleanup() {
    userdel "$admin_user" 2>/dev/null || true
    userdel "$plain_user" 2>/dev/null || true
    groupdel "$access_group" 2>/dev/null || true
}

access_requests() {
    mkdir -p "$1"
    local header='  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en'
    cat >"$1/create.test" <<EOF
{
  OPERATION Create-Printer
$header
  ATTR uri system-uri \$uri
  ATTR keyword printer-service-type print
  ATTR keyword smi55357-driver bjc-600
  ATTR uri smi55357-device-uri \$device
  GROUP printer-attributes-tag
  ATTR name printer-name \$pname
  STATUS successful-ok
}
EOF
    cat >"$1/delete.test" <<EOF
{
  OPERATION Delete-Printer
$header
  ATTR uri system-uri \$uri
  ATTR integer printer-id \$id
  STATUS successful-ok
}
EOF
    cat >"$1/shutdown.test" <<EOF
{
  OPERATION Shutdown-All-Printers
$header
  ATTR uri system-uri \$uri
  STATUS successful-ok
}
EOF
    cat >"$1/hold.test" <<EOF
{
  OPERATION Print-Job
$header
  ATTR uri printer-uri \$uri
  ATTR name requesting-user-name \$who
  ATTR mimeMediaType document-format text/plain
  GROUP job-attributes-tag
  ATTR keyword job-hold-until indefinite
  FILE \$filename
  STATUS successful-ok
  EXPECT job-id OF-TYPE integer
}
EOF
    cat >"$1/cancel.test" <<EOF
{
  OPERATION Cancel-Job
$header
  ATTR uri printer-uri \$uri
  ATTR integer job-id \$job
  ATTR name requesting-user-name \$who
  STATUS successful-ok
}
EOF
}

# ipp_as WHO PATH TEST [NAME=VALUE...]: sends TEST to the server's PATH as WHO, a local user
# or USER:NAME:PASSWORD for that local user giving NAME's credentials; succeeds when the
# request does. ACCESS_CLIENT, when set, is the command that runs it on another host.
ipp_as() {
    local who=$1 path=$2 test=$3
    shift 3
    local user=${who%%:*} credentials="" defines=() define
    [[ $who == *:* ]] && credentials="${who#*:}@"
    for define in "$@"; do
        defines+=(-d "$define")
    done
    local address=${server#ipp://}
    ${ACCESS_CLIENT:-} runuser -u "$user" -- timeout 30 ipptool -q -T 10 "${defines[@]}" \
        -f "$work/doc.txt" "ipp://$credentials$address$path" "$work/requests/$test"
}

# web_as WHO PATH [FORM]: the HTTP status of a GET of PATH, or a POST of FORM, as WHO, over
# web_scheme (http unless set; PAPPL sends a remote client's administration to https).
web_as() {
    local who=$1 path=$2 form=${3:-}
    local user=${who%%:*} auth=()
    [[ $who == *:* ]] && auth=(-u "${who#*:}")
    local post=()
    [[ -n $form ]] && post=(--data "$form")
    local address=${server#ipp://}
    ${ACCESS_CLIENT:-} runuser -u "$user" -- curl -s -k -L -m 30 -o /dev/null -w '%{http_code}' \
        "${auth[@]}" "${post[@]}" "${web_scheme:-http}://$address$path" || true
}

printer_names() {
    printer_list | sort | tr '\n' ' '
}

# expect_refused WHAT KIND WHO PATH ARGS...: KIND ipp (ARGS: the test and its defines) or
# web (ARGS: the form to post, if any); the request fails, the printers are $printers,
# $work/drop holds no file and the server answers.
expect_refused() {
    local what=$1 kind=$2 who=$3 path=$4
    shift 4
    if [[ $kind == ipp ]]; then
        ! ipp_as "$who" "$path" "$@" >"$work/refused.txt" 2>&1 || fail "$what: allowed"
    else
        local status
        status=$(web_as "$who" "$path" "$@")
        [[ $status == 401 || $status == 403 ]] || fail "$what: HTTP status $status, not refused"
    fi
    expect_unchanged "$what"
}

expect_unchanged() {
    [[ $(printer_names) == "$printers" ]] || fail "$1: the printers are now $(printer_names)"
    [[ -z $(ls -A "$work/drop") ]] || fail "$1: a file appeared: $(ls -A "$work/drop")"
    ipptool -q -T 10 "$server/ipp/print/desk" "$cups_tests/get-printer-attributes.test" ||
        fail "$1: the server no longer answers"
}

# The same requests from this machine's users over loopback IPP, the web interface and the
# local socket.
case_access_local() {
    access_setup
    make_documents
    mkdir -m 777 "$work/drop"
    start_app -o admin-group="$access_group"
    # Root over loopback IPP administers.
    add_printer desk
    printers="desk "
    # Printing is for everyone, and a job of someone else's waits.
    runuser -u nobody -- ipptool -q -f "$work/doc.txt" "$server/ipp/print/desk" \
        "$cups_tests/print-job.test" || fail "an ordinary user cannot print"
    ipptool -tv -d who=alice -f "$work/doc.txt" "$server/ipp/print/desk" \
        "$work/requests/hold.test" >"$work/held.txt" 2>&1 || fail "cannot hold a job"
    local held
    held=$(sed -n 's/.*job-id (integer) = //p' "$work/held.txt" | head -1)
    local socket=$work/state/socket/stipple-printer-app.sock
    local socket_uri="ipp://${socket//\//%2F}/ipp/system"
    local user=nobody credentials=nobody:$plain_user:$plain_password
    local drop=device=file://$work/drop
    expect_refused "Create-Printer" ipp $user /ipp/system create.test "$drop" pname=drop
    expect_refused "Create-Printer with a user's credentials" ipp "$credentials" /ipp/system \
        create.test "$drop" pname=drop
    # PAPPL numbers printers from 1 as they are added, but reports each printer's id as 0.
    expect_refused "Delete-Printer" ipp $user /ipp/system delete.test id=1
    expect_refused "Shutdown-All-Printers" ipp $user /ipp/system shutdown.test
    expect_refused "Cancel-Job of another user's job" ipp $user /ipp/print/desk cancel.test \
        job="$held" who=mallory
    expect_refused "the add-printer page" web $user /addprinter
    expect_refused "the add-printer form" web $user /addprinter \
        "printer_name=drop&driver_name=bjc-600&device_uri=file://$work/drop"
    expect_refused "the add-printer page with a user's credentials" web "$credentials" /addprinter
    expect_refused "the delete-printer form" web $user /desk/delete "action=delete"
    expect_refused "the settings" web $user /config
    expect_refused "the log page" web $user /logs
    expect_refused "the log" web $user /logfile.txt
    runuser -u nobody -- ipptool -q -T 10 "$socket_uri" "$work/requests/shutdown.test" \
        2>/dev/null && fail "Shutdown-All-Printers through the socket: allowed"
    expect_unchanged "Shutdown-All-Printers through the socket"
    [[ $(job_state_of "$held") == pending-held ]] || fail "the held job is $(job_state_of "$held")"

    # Who may, may: root over the socket, an administrator with credentials, a job's owner.
    "$app" add -o state-directory="$work/state" -d viasocket -m bjc-600 -v "file://$work/drop" \
        >/dev/null || fail "root cannot add a printer through the socket"
    local admin=nobody:$admin_user:$admin_password
    ipp_as "$admin" /ipp/system create.test "$drop" pname=byadmin >/dev/null ||
        fail "an administrator cannot add a printer"
    [[ $(printer_names) == "byadmin desk viasocket " ]] || fail "the printers are $(printer_names)"
    ipp_as "$admin" /ipp/system delete.test id=3 >/dev/null ||
        fail "an administrator cannot delete a printer"
    [[ $(printer_names) == "desk viasocket " ]] || fail "deleted: not byadmin but $(printer_names)"
    [[ $(web_as "$admin" /addprinter) == 200 ]] || fail "an administrator cannot see /addprinter"
    [[ $(web_as "$admin" /logfile.txt) == 200 ]] || fail "an administrator cannot read the log"
    ipp_as "$admin" /ipp/print/desk cancel.test job="$held" who="$admin_user" >/dev/null ||
        fail "an administrator cannot cancel another user's job"
    ipptool -tv -d who=nobody -f "$work/doc.txt" "$server/ipp/print/desk" \
        "$work/requests/hold.test" >"$work/held.txt" 2>&1 || fail "cannot hold a job"
    held=$(sed -n 's/.*job-id (integer) = //p' "$work/held.txt" | head -1)
    ipp_as nobody /ipp/print/desk cancel.test job="$held" who=nobody >/dev/null ||
        fail "a job's owner cannot cancel it"
    stop_app
}

job_state_of() {
    ipptool -tv "$server/ipp/print/desk/$1" "$cups_tests/get-job-attributes.test" \
        2>/dev/null | sed -n 's/.*job-state (enum) = //p' | head -1
}

# The same requests from another host: a network namespace of the server's and one of the
# client's, joined by a pair of virtual links. Where namespaces are not allowed the case is
# skipped.
case_access_remote() {
    [[ $(id -u) -eq 0 ]] || { echo "SKIP: the access cases make users, as root"; exit 77; }
    server_ns=stipple-as-$$
    client_ns=stipple-ac-$$
    if ! ip netns add "$server_ns" 2>/dev/null; then
        echo "SKIP: network namespaces are not allowed here"
        exit 77
    fi
    trap 'ip netns del "$server_ns" 2>/dev/null || true; ip netns del "$client_ns" 2>/dev/null || true; cleanup' EXIT
    ip netns add "$client_ns"
    ip link add "stpva$$" type veth peer name "stpvb$$"
    ip link set "stpva$$" netns "$server_ns"
    ip link set "stpvb$$" netns "$client_ns"
    ip -n "$server_ns" addr add 192.0.2.1/24 dev "stpva$$"
    ip -n "$client_ns" addr add 192.0.2.2/24 dev "stpvb$$"
    local ns
    for ns in "$server_ns" "$client_ns"; do
        ip -n "$ns" link set lo up
    done
    ip -n "$server_ns" link set "stpva$$" up
    ip -n "$client_ns" link set "stpvb$$" up
    ACCESS_CLIENT="ip netns exec $client_ns" ip netns exec "$server_ns" "$0" access_remote_inside "$bin"
}

case_access_remote_inside() {
    access_setup
    make_documents
    mkdir -m 777 "$work/drop"
    local admin=root:$admin_user:$admin_password
    web_scheme=https
    listen_host=192.0.2.1 server_address=192.0.2.1 start_app -o admin-group="$access_group"
    : >"$work/desk.bj"
    "$app" add -o state-directory="$work/state" -d desk -m bjc-600 -v "file://$work/desk.bj" \
        >/dev/null || fail "root cannot add a printer through the socket"
    printers="desk "
    ${ACCESS_CLIENT:-} ipptool -q -T 10 -f "$work/doc.txt" "$server/ipp/print/desk" \
        "$cups_tests/print-job.test" || fail "another host cannot print"
    local drop=device=file://$work/drop
    expect_refused "Create-Printer" ipp root /ipp/system create.test "$drop" pname=drop
    expect_refused "Create-Printer on a loopback port" ipp root /ipp/system create.test \
        device=socket://127.0.0.1:9 pname=loop
    expect_refused "Create-Printer with an administrator's credentials" ipp "$admin" /ipp/system \
        create.test "$drop" pname=drop
    expect_refused "Delete-Printer" ipp root /ipp/system delete.test id=1
    expect_refused "Shutdown-All-Printers" ipp root /ipp/system shutdown.test
    expect_refused "the add-printer page" web root /addprinter
    expect_refused "the add-printer form" web root /addprinter \
        "printer_name=drop&driver_name=bjc-600&device_uri=file://$work/drop"
    expect_refused "the add-printer page with an administrator's credentials" web "$admin" \
        /addprinter
    expect_refused "the delete-printer form" web root /desk/delete "action=delete"
    expect_refused "the settings" web root /config
    expect_refused "the log page" web root /logs
    expect_refused "the log" web root /logfile.txt
    stop_app

    # Asked for, remote administration is for administrators who log in.
    listen_host=192.0.2.1 server_address=192.0.2.1 start_app -o admin-group="$access_group" \
        -o remote-admin=yes
    expect_refused "the add-printer page, no credentials" web root /addprinter
    expect_refused "the add-printer page with a user's credentials" web \
        "root:$plain_user:$plain_password" /addprinter
    expect_refused "the log with a user's credentials" web "root:$plain_user:$plain_password" \
        /logfile.txt
    [[ $(web_as "$admin" /addprinter) == 200 ]] || fail "an administrator cannot see /addprinter"
    [[ $(web_as "$admin" /logfile.txt) == 200 ]] || fail "an administrator cannot read the log"
    stop_app
}

# submit_held_back PRINTER: a job for a device that cannot be opened; held_back has the
# PRINTER/ID of each.
held_back=()
submit_held_back() {
    timeout 60 ipptool -tv -f "$work/doc.txt" "$server/ipp/print/$1" "$cups_tests/print-job.test" \
        >"$work/submit.txt" 2>&1 || fail "cannot submit to $1"
    held_back+=("$1/$(sed -n 's/.*job-id (integer) = //p' "$work/submit.txt" | head -1)")
}

# file: devices: only inside the folder the server names for them, by their real path,
# whichever way the printer was added; without a folder, none.
case_access_files() {
    make_documents
    local devices=$work/devices
    mkdir -p "$devices/inner" "$work/elsewhere"
    : >"$work/outside.bj"
    : >"$devices/ok.bj"
    ln -s ../outside.bj "$devices/link.bj"
    ln "$work/outside.bj" "$devices/hard.bj"
    ln -s ../elsewhere "$devices/away"
    mkfifo "$devices/fifo"
    file_devices=$devices start_app
    access_requests "$work/requests"
    local uri count=0
    while read -r uri; do
        local name=refused$((++count))
        "$app" add -u "$server" -d "$name" -m bjc-600 -v "$uri" >/dev/null 2>&1 &&
            fail "$uri: the printer was added"
        printer_list | grep -qx "$name" && fail "$uri: the printer is there"
    done <<URIS
file://$work/outside.bj
file://$devices/../outside.bj
file://$devices/inner/../../outside.bj
file://$devices/link.bj
file://$devices/hard.bj
file://$devices/away
file://$devices/away/
file://$devices/fifo
file:///etc/passwd
URIS
    # Added through the socket, which PAPPL serves unchecked, or kept in the state file, a
    # device outside the folder prints nothing: the job stops the printer with the reason.
    "$app" add -o state-directory="$work/state" -d sneaked -m bjc-600 \
        -v "file://$devices/link.bj" >/dev/null 2>&1 || true
    if printer_list | grep -qx sneaked; then
        submit_held_back sneaked
        local tries
        for tries in $(seq 100); do
            [[ $(printer_attribute sneaked printer-state) == stopped ]] && break
            sleep 0.1
        done
        [[ $(printer_attribute sneaked printer-state) == stopped ]] ||
            fail "a device outside the folder: the printer did not stop"
    fi
    # A file that turns into a link once the printer is added prints nothing there either.
    "$app" add -u "$server" -d swapped -m bjc-600 -v "file://$devices/ok.bj" >/dev/null ||
        fail "a file inside the folder is refused"
    rm "$devices/ok.bj"
    ln -s ../outside.bj "$devices/ok.bj"
    submit_held_back swapped
    sleep 2
    [[ ! -s $work/outside.bj ]] || fail "a job wrote to a file outside the folder"
    # PAPPL 1.3.1 keeps trying to open a device it cannot open, and does not shut down
    # while it tries: the jobs are cancelled.
    local job
    for job in "${held_back[@]}"; do
        ipptool -q "$server/ipp/print/${job%/*}" -d job="${job#*/}" -d who=root \
            "$work/requests/cancel.test" || fail "cannot cancel job $job"
    done

    # Inside the folder: a file, and a folder that keeps every job, two of the same name too.
    rm "$devices/ok.bj"
    : >"$devices/ok.bj"
    "$app" add -u "$server" -d inside -m bjc-600 -v "file://$devices/inner" >/dev/null ||
        fail "a folder inside the folder is refused"
    print_job inside "$work/doc.txt"
    expect_completed "a job to a folder device"
    print_job inside "$work/doc.txt"
    expect_completed "a second job of the same name to a folder device"
    [[ $(find "$devices/inner" -type f -size +0 | wc -l) == 2 ]] ||
        { ls -l "$devices/inner" >&2; fail "a folder device does not keep both jobs"; }
    [[ ! -s $work/outside.bj ]] || fail "a job wrote to a file outside the folder"
    stop_app

    # No folder named: no file devices.
    file_devices="" start_app
    "$app" add -u "$server" -d nofolder -m bjc-600 -v "file://$devices/ok.bj" >/dev/null 2>&1 &&
        fail "a file device was added with no folder for them"
    stop_app
}
