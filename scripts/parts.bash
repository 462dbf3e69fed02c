# Sourced by scripts/test and scripts/test-targets: runs a script's parts with
# one progress line each (the part, the build's percentage, the tests done of
# all, or "running" once its build is done; the time, kept going while the
# part is silent), keeps their whole output in one log file, shows the whole
# output of each failing test (or the end of a failing part's output), names
# each skipped test with its reason under its part's line, and ends with the
# log's name and the counts, parts and tests apart, the tests' alone on the
# last line, as CI's runners read a closing line:
#   parts: N passed, N failed[, N not run]
#   tests: N passed, N failed, N skipped
#
#   parts_begin LOG VERBOSE [PARTS]  # VERBOSE=1: every line of every part, as it
#                                    # comes; PARTS: how many the script has, so
#                                    # that those an early failure left out are counted
#   part NAME COMMAND...       # one part; returns COMMAND's status
#   parts_ctest ARGS...        # in a part: ctest ARGS, then each skipped test and why
#   parts_end                  # the closing lines; returns 1 when anything failed
#
# With PARTS_TOTALS naming a file, parts_end adds to it a line of the six
# counts: "PASSED FAILED SKIPPED PARTS_PASSED PARTS_FAILED PARTS_NOT_RUN".

parts_begin() {
  parts_log=$1
  parts_verbose=$2
  parts_planned=${3:-0}
  parts_passed=0
  parts_failed=0
  parts_skipped=0
  parts_ran=0
  parts_part_failures=0
  parts_started=$SECONDS
  mkdir -p "$(dirname "$parts_log")"
  : >"$parts_log"
  parts_tty=0
  [[ -t 1 && $parts_verbose -eq 0 ]] && parts_tty=1
  return 0
}

parts_clock() {
  local s=$((SECONDS - $1))
  printf '%d:%02d' $((s / 60)) $((s % 60))
}

# CTest with ARGS, then one line "skipped NAME: REASON" for each test it did
# not run. CTest says why only in a test's output, which it shows for failures
# alone; its JUnit report holds every test's.
parts_ctest() {
  local junit status=0
  junit=$(mktemp) || return 1
  ctest "$@" --output-junit "$junit" || status=$?
  parts_skip_reasons "$junit"
  rm -f "$junit"
  return $status
}

# The reason of a test not run: GoogleTest's message after "Skipped", else the
# last line the test wrote.
parts_skip_reasons() {
  awk '
    function attr(key) { return match($0, " " key "=\"[^\"]*\"") ? substr($0, RSTART + length(key) + 3, RLENGTH - length(key) - 4) : "" }
    function unxml(s) {
      gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
      gsub(/&amp;/, "\\&", s)
      return s
    }
    /<testcase / { name = attr("name"); status = attr("status"); n = 0; inside = 0 }
    /<system-out>/ { inside = 1; sub(/.*<system-out>/, "") }
    inside {
      done = sub(/<\/system-out>.*/, "")
      if (done && $0 == "") { inside = 0; next }
      text[++n] = unxml($0)
      if (done) inside = 0
    }
    /<\/testcase>/ && (status == "notrun" || status == "disabled") {
      reason = ""
      for (i = 1; i <= n; i++) if (text[i] ~ /: Skipped$|^Skipped$/) break
      if (i <= n) {
        for (i++; i <= n && text[i] != "" && text[i] !~ /^\[  SKIPPED \]/; i++) reason = reason (reason == "" ? "" : " ") text[i]
      } else if (status == "disabled") {
        reason = "disabled in CTest"
      } else {
        for (i = n; i >= 1 && reason == ""; i--) reason = text[i]
      }
      print "skipped " name ": " (reason == "" ? "(the test gave no reason)" : reason)
    }' "$1"
}

# Reads a part's output, keeps it in the log, counts its tests and, on a
# terminal, keeps one line up to date. Leaves the counts of tests (ran, all,
# failed, skipped) in the file $2, and parts_ctest's skip lines in $2.skips.
parts_follow() {
  local name=$1 counts=$2 started=$3 line progress=running ran=0 all=0 failed=0 skipped=0 shown=-1
  local cols=${COLUMNS:-$(tput cols 2>/dev/null || echo 80)} partial= got built=0
  : >"$counts.skips"
  while :; do
    # A second without a whole line moves the clock: a part that is silent
    # for a while (fuzzing writes its own logs) shows it still runs. What a
    # timed-out read got is the start of the next line.
    got=0
    IFS= read -r -t 1 line || got=$?
    if [[ $got -gt 128 ]]; then
      partial+=$line
      [[ $built -eq 1 ]] && progress=running  # past its build's last target
      [[ $parts_tty -eq 1 && $SECONDS -ne $shown ]] || continue
      shown=$SECONDS
      line="  $name: $progress  $(parts_clock "$started")"
      printf '\r\033[K%s' "${line:0:$((cols - 1))}"
      continue
    fi
    line=$partial$line
    if [[ $got -ne 0 ]]; then  # the end; a last line without its newline is kept too
      [[ -z $line ]] || printf '%s\n' "$line" >>"$parts_log"
      break
    fi
    partial=
    printf '%s\n' "$line" >>"$parts_log"
    [[ $parts_verbose -eq 1 ]] && printf '%s\n' "$line"
    [[ $line == "skipped "* ]] && printf '%s\n' "$line" >>"$counts.skips"
    if [[ $line =~ ^\ *([0-9]+)/([0-9]+)\ Test\ +#[0-9]+: ]]; then
      ran=${BASH_REMATCH[1]} all=${BASH_REMATCH[2]}
      if [[ $line == *"***Skipped"* || $line == *"(Disabled)"* ]]; then
        skipped=$((skipped + 1))
      elif [[ $line != *" Passed "* ]]; then
        failed=$((failed + 1))
      fi
      progress="tests $ran/$all"
      [[ $failed -gt 0 ]] && progress+=", $failed failed"
    elif [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
      progress="build ${BASH_REMATCH[1]}%"
      built=0
      [[ ${BASH_REMATCH[1]} -eq 100 && $line == *"] Built target "* ]] && built=1
    else
      [[ $progress == build* ]] && progress=running
      built=0
      [[ $SECONDS -eq $shown ]] && continue  # other output moves only the clock, once a second
    fi
    shown=$SECONDS
    if [[ $parts_tty -eq 1 ]]; then
      line="  $name: $progress  $(parts_clock "$started")"
      printf '\r\033[K%s' "${line:0:$((cols - 1))}"
    fi
  done
  [[ $parts_tty -eq 1 ]] && printf '\r\033[K'
  echo "$ran $all $failed $skipped" >"$counts"
}

# The failing tests' blocks of CTest's --output-on-failure output (from the
# status line of a test that did not pass to the next status line), then
# CTest's closing lines; for a part without tests, the end of its output.
parts_show_failure() {
  local from=$1 ran_tests=$2
  if [[ $ran_tests -gt 0 ]]; then
    tail -n +"$from" "$parts_log" | awk '
      /^skipped / { next }  # shown above, with the part
      /^ *[0-9]+\/[0-9]+ Test +#[0-9]+:/ { show = ($0 !~ / Passed |\*\*\*Skipped|\(Disabled\)/) }
      /^ *Start +[0-9]+:/ { show = 0; next }
      /tests passed, [0-9]+ tests? failed out of/ { show = 0; tail = 1 }
      show || tail { print }'
  elif tail -n +"$from" "$parts_log" | grep -q 'error:'; then
    tail -n +"$from" "$parts_log" | grep -A3 'error:' | head -n 80  # the compiler's
  else
    tail -n +"$from" "$parts_log" | tail -n 60
  fi
}

part() {
  local name=$1 started=$SECONDS from counts status ran all failed skipped
  shift
  printf '== %s ==\n' "$name" >>"$parts_log"
  from=$(($(wc -l <"$parts_log") + 1))
  counts=$(mktemp)
  [[ $parts_tty -eq 1 ]] && printf '  %s ...' "$name"
  "$@" 2>&1 </dev/null | parts_follow "$name" "$counts" "$started"
  status=${PIPESTATUS[0]}
  read -r ran all failed skipped <"$counts"
  local result skips
  skips=$(sed 's/^/    /' "$counts.skips")
  rm -f "$counts" "$counts.skips"
  parts_ran=$((parts_ran + 1))
  if [[ $all -gt 0 ]]; then
    parts_passed=$((parts_passed + ran - failed - skipped))
    parts_failed=$((parts_failed + failed))
    parts_skipped=$((parts_skipped + skipped))
    result="$((ran - failed - skipped))/$all tests passed"
    [[ $skipped -gt 0 ]] && result+=", $skipped skipped"
    [[ $ran -lt $all ]] && result+=", $((all - ran)) not run"
  else
    result=passed
  fi
  if [[ $status -ne 0 ]]; then
    parts_part_failures=$((parts_part_failures + 1))
    result="FAILED (status $status)"
    [[ $all -gt 0 ]] && result="FAILED: $failed of $all tests failed"
  fi
  printf '%-31s %-34s %s\n' "$name" "$result" "$(parts_clock "$started")"
  [[ -z $skips ]] || printf '%s\n' "$skips"
  [[ $status -eq 0 || $parts_verbose -eq 1 ]] || parts_show_failure "$from" "$all" | sed 's/^/    /'
  printf '== %s: %s, %s s ==\n' "$name" "$result" $((SECONDS - started)) >>"$parts_log"
  [[ -z $skips ]] || printf '%s\n' "$skips" >>"$parts_log"
  return "$status"
}

# The closing lines, from the six counts (parts_end's, and .ci/run's sums).
parts_counts_line() {
  local line="parts: $4 passed, $5 failed"
  [[ $6 -eq 0 ]] || line+=", $6 not run"
  echo "$line"
  echo "tests: $1 passed, $2 failed, $3 skipped"
}

parts_end() {
  local not_run=0
  [[ $parts_planned -gt $parts_ran ]] && not_run=$((parts_planned - parts_ran))
  local counts=("$parts_passed" "$parts_failed" "$parts_skipped"
                "$((parts_ran - parts_part_failures))" "$parts_part_failures" "$not_run")
  printf '%-31s %-34s %s\n' "all parts" "" "$(parts_clock "$parts_started")"
  echo "Full log: $parts_log"
  parts_counts_line "${counts[@]}"
  [[ -z ${PARTS_TOTALS:-} ]] || echo "${counts[*]}" >>"$PARTS_TOTALS"  # .ci/run adds them up
  [[ $parts_failed -eq 0 && $parts_part_failures -eq 0 ]]
}
