# The reading of a whole number that soak.sh and fuzz.sh share, as the
# tools read theirs: decimal digits only (no sign, no blank, no 0x), leading
# zeros read as decimal (060 is 60).
#
# whole_number TEXT LOW HIGH (LOW at least 0) prints TEXT's number without
# leading zeros when it is one from LOW to HIGH, and fails otherwise.
whole_number() {
  local text="$1" low="$2" high="$3" digits
  [[ "$text" =~ ^[0-9]+$ ]] || return 1
  digits="${text#"${text%%[!0]*}"}"
  digits="${digits:-0}"
  # Longer than HIGH is past it, and could be past what the shell can count.
  [ "${#digits}" -le "${#high}" ] || return 1
  [ "$digits" -ge "$low" ] && [ "$digits" -le "$high" ] || return 1
  printf '%s\n' "$digits"
}
