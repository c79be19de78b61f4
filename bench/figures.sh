# The rounds of scripts/bench and their medians, for it to source. These use its settings (work,
# rounds, connections, saturation_percent), set its status when a run is refused, and take the
# figures of one run from its functions run and latency.
# shellcheck disable=SC2034,SC2154 # Those settings and the status are the sourcing script's.

# figures MEASUREMENT SERVER PATH: the file that collects the figures of these runs, one run a line.
# Each measurement has its own, so that a median is taken over its own figures only.
figures() { echo "$work/figures-$1-$2-${3//\//_}"; }

# median FILE [FIELD]: the median of the numbers in this field, the first unless given: the middle
# one, or the mean of the middle two.
median() {
  cut -d' ' -f"${2:-1}" "$1" | sort -g | awk '
    { v[NR] = $1 }
    END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# compare_with_nginx PATH TARGET: interleaved rounds against the host with ten plans and nginx. A
# run in which wrk was saturated is refused and counts for nothing.
compare_with_nginx() {
  local round server line rate cpu wrk
  printf 'GET %s, %d connections\n' "$1" "$connections"
  for ((round = 1; round <= rounds; round++)); do
    for server in 10 nginx; do
      line=$(run "$server" "$1" "$connections") || return
      read -r rate cpu wrk <<<"$line"
      printf '  round %d  %-8s %8d requests/s %7.1f µs/request  wrk busy %3d %%' \
        "$round" "${server/10/zqm-host}" "$rate" "$cpu" "$wrk"
      if ((wrk > saturation_percent)); then
        echo '  REFUSED: wrk was saturated'
        status=1
      else
        echo
        echo "$line" >>"$(figures rate "$server" "$1")"
      fi
    done
  done
  [[ -s $(figures rate 10 "$1") && -s $(figures rate nginx "$1") ]] || return
  for server in 10 nginx; do
    printf '  median   %-8s %8.0f requests/s %7.1f µs/request\n' "${server/10/zqm-host}" \
      "$(median "$(figures rate "$server" "$1")")" "$(median "$(figures rate "$server" "$1")" 2)"
  done
  awk -v host="$(median "$(figures rate 10 "$1")")" \
    -v nginx="$(median "$(figures rate nginx "$1")")" -v target="$2" \
    'BEGIN { printf "  zqm-host at %.2f of nginx (target: at least %s)\n", host / nginx, target }'
}

# compare_sizes PATH FEW MANY TARGET: the time of one request with few and with many plans stored,
# in interleaved rounds.
compare_sizes() {
  local round count
  printf 'GET %s, 1 connection\n' "$1"
  for ((round = 1; round <= rounds; round++)); do
    for count in "$2" "$3"; do
      latency "$count" "$1" >>"$(figures latency "$count" "$1")" || return
      printf '  round %d  %5d plans %9.3f ms\n' "$round" "$count" \
        "$(tail -1 "$(figures latency "$count" "$1")")"
    done
  done
  for count in "$2" "$3"; do
    printf '  median   %5d plans %9.3f ms\n' "$count" "$(median "$(figures latency "$count" "$1")")"
  done
  awk -v few="$(median "$(figures latency "$2" "$1")")" \
    -v many="$(median "$(figures latency "$3" "$1")")" -v target="$4" \
    'BEGIN { printf "  %.2f times as long (target: at most %s)\n", many / few, target }'
}
