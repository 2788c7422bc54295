# Jobs on several printers at once: rounds of 50 jobs sent together over 4 printers on folder
# devices, each job a document of its own, which must come out whole and alone in a file of
# its own, started once.

# submit_named PRINTER FILE NAME OUT: sends FILE with Print-Job named NAME, ipptool's
# output in OUT.
submit_named() {
    timeout 120 ipptool -tv -d jobname="$3" -f "$2" "$server/ipp/print/$1" \
        "$here/print-job-named.test" >"$4" 2>&1
}

case_concurrent() {
    local jobs=50 printers=4 rounds=3 job round printer
    # Each document tells itself from the others by its number and by the length of a rule.
    for job in $(seq "$jobs"); do
        printf 'Document %d of the load\n%s\n' "$job" "$(printf '#%.0s' $(seq "$job"))" \
            >"$work/doc$job.txt"
        stipple_reference "$work/doc$job.txt" "$work/ref$job.bj"
    done
    start_app
    for printer in $(seq "$printers"); do
        mkdir "$work/p$printer"
        "$app" add -u "$server" -d "p$printer" -m bjc-600 -v "file://$work/p$printer" >/dev/null ||
            fail "cannot add printer p$printer"
    done
    for round in $(seq "$rounds"); do
        local submitters=()
        for job in $(seq "$jobs"); do
            submit_named "p$((job % printers + 1))" "$work/doc$job.txt" "r$round-d$job" \
                "$work/sub$job.txt" &
            submitters[job]=$!
        done
        for job in $(seq "$jobs"); do
            wait "${submitters[job]}" ||
                { cat "$work/sub$job.txt" >&2; fail "round $round: cannot submit document $job"; }
        done
        for job in $(seq "$jobs"); do
            wait_until_job_ends 60 "$(sed -n 's/.*job-uri (uri) = //p' "$work/sub$job.txt")" ||
                fail "round $round, document $job: the job did not end within a minute"
            expect_completed "round $round, document $job"
            sed -n 's/.*job-id (integer) = //p' "$work/job.txt" | tail -1 >>"$work/ids.txt"
        done
        for job in $(seq "$jobs"); do
            printer=p$((job % printers + 1))
            expect_match "round $round, document $job" "$work/ref$job.bj" \
                "$work/$printer/r$round-d$job.prn" 1
        done
        [[ $(find "$work"/p* -name '*.prn' | wc -l) == $((round * jobs)) ]] ||
            { find "$work"/p* -ls >&2; fail "round $round: not one file for each job"; }
    done
    # PAPPL logs "[Job N] Starting print job." as a job starts, N numbering each printer's jobs
    # apart: the ids logged are those of the jobs sent, each as often as printers gave it.
    sed -n 's/.*\[Job \([0-9]*\)\] Starting print job.*/\1/p' "$work/app.log" | sort -n >"$work/started.txt"
    sort -n "$work/ids.txt" | diff - "$work/started.txt" >"$work/starts.diff" ||
        { cat "$work/starts.diff" >&2; fail "jobs not started once each (< not started, > again)"; }
    "$app" status -u "$server" >/dev/null || fail "the server does not answer after the load"
    stop_app
}
