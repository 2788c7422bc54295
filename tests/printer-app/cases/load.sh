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
