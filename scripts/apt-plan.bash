# Reads an apt plan (the output of `apt-get -s install ...`) for what it does
# to packages of the native architecture that are installed already. Sourced
# by scripts/test-targets; its test feeds it recorded plans.

# Prints one line for each installed native package the plan moves, read from
# standard input: "upgrade NAME OLD NEW", "downgrade NAME OLD NEW" or
# "remove NAME OLD". $1 is the native architecture (dpkg --print-architecture).
# apt prints an upgrade and a downgrade alike ("Inst NAME [OLD] (NEW ...)"),
# so the versions are compared as dpkg compares them.
native_moves() {
  local verb name old new
  sed -n -E \
    -e 's/^Inst ([^ :]+)(:'"$1"')? \[([^]]+)\] \(([^ ]+) .*/inst \1 \3 \4/p' \
    -e 's/^Remv ([^ :]+)(:'"$1"')? \[([^]]+)\].*/remove \1 \3/p' |
    while read -r verb name old new; do
      if [ "$verb" = remove ]; then
        echo "remove $name $old"
      elif dpkg --compare-versions "$new" gt "$old"; then
        echo "upgrade $name $old $new"
      elif dpkg --compare-versions "$new" lt "$old"; then
        echo "downgrade $name $old $new"
      fi
    done
}

# Says what a plan's native moves ($1, native_moves's lines) do, on standard
# error, and fails when the plan may not be carried out: a native package
# removed or downgraded never is, an upgrade only when $2 is "upgrade" (the
# archive's own newer version, as `apt-get upgrade` would take). $3 names what
# is being installed, for the message.
native_moves_allowed() {
  local moves=$1 allow=$2 what=$3 refused
  [ -n "$moves" ] || return 0
  if [ "$allow" = upgrade ]; then
    refused=$(grep -v '^upgrade ' <<<"$moves" || true)
  else
    refused=$moves
  fi
  if [ -n "$refused" ]; then
    echo "error: installing $what would change native packages:" >&2
    sed 's/^/  /' <<<"$refused" >&2
    echo "Nothing was installed." >&2
    return 1
  fi
  echo "note: installing $what upgrades native packages to the archive's versions:" >&2
  awk '{ print "  " $2 " " $3 " -> " $4 }' <<<"$moves" >&2
}
