# Cases of load and of clients that hold the application up; functions for
# printer_app_test.sh, whose helpers they use.

# With no avahi-daemon to reach (no system bus at all), the devices subcommand and the web
# interface's "Add Printer" page list what they can instead of aborting.
case_no_avahi() {
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/no-system-bus
    start_app
    timeout 30 "$app" devices -u "$server" >"$work/devices.txt" 2>&1 ||
        { cat "$work/devices.txt" >&2; fail "devices failed with no avahi-daemon"; }
    grep -q "DNS-SD: Daemon not running" "$work/devices.txt" ||
        { cat "$work/devices.txt" >&2; fail "devices does not say why there are no DNS-SD printers"; }
    local page
    page=$(web_page /addprinter)
    [[ $page == "HTTP/1."?" "[0-9]* ]] || fail "GET /addprinter had no answer"
    kill -0 "$app_pid" 2>/dev/null || fail "GET /addprinter stopped the server"
    "$app" status -u "$server" >/dev/null 2>&1 || fail "the server no longer answers"
    stop_app
}

# A client that sends a raster job a byte every two seconds, which PAPPL reads on the
# printer's behalf as it prints, does not keep another client's job from printing: it is
# cut off once it falls behind (after 30 seconds of waiting here), its job aborted.
case_slow_client() {
    make_documents
    start_app
    add_printer desk
    timeout 120 "$here/slow_client.py" "${server##*:}" desk image/pwg-raster "$work/doc.pwg" 4096 2 \
        >"$work/slow.txt" 2>&1 &
    pids+=($!)
    sleep 1
    print_job desk "$work/doc.txt"
    expect_completed "a job behind a slow client's"
    [[ $(page_count "$work/desk.bj") == 2 ]] || fail "the job behind a slow client's did not print whole"
    wait "${pids[-1]}" || true
    [[ $(cat "$work/slow.txt") =~ ^[0-9]+$ ]] ||
        { cat "$work/slow.txt" >&2; fail "the slow client was not cut off"; }
    "$app" status -u "$server" >/dev/null 2>&1 || fail "the server no longer answers"
    stop_app
}

# A request of 200,000 made-up attributes is refused as too large, and leaves no job; one of
# a few hundred prints; the server answers afterwards.
case_oversized() {
    make_documents
    start_app
    add_printer desk
    local status
    status=$("$here/big_request.py" "${server##*:}" desk 200000 "$work/doc.txt")
    [[ $status == 0408 ]] || fail "200,000 attributes: status $status, not client-error-request-entity-too-large"
    status=$("$here/big_request.py" "${server##*:}" desk 300 "$work/doc.txt")
    [[ $status == 0000 || $status == 0001 ]] || fail "300 attributes: status $status"
    cat >"$work/all-jobs.test" <<'TEST'
{
    OPERATION Get-Jobs
    GROUP operation-attributes-tag
    ATTR charset attributes-charset utf-8
    ATTR language attributes-natural-language en
    ATTR uri printer-uri $uri
    ATTR keyword which-jobs all
    STATUS successful-ok
}
TEST
    ipptool -tv "$server/ipp/print/desk" "$work/all-jobs.test" >"$work/jobs.txt" 2>&1 ||
        { cat "$work/jobs.txt" >&2; fail "the server no longer answers"; }
    [[ $(grep -c 'job-id (integer)' "$work/jobs.txt") == 1 ]] ||
        { cat "$work/jobs.txt" >&2; fail "the refused request left a job"; }
    stop_app
}
