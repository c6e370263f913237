# Reads the Debian package sources this machine's apt uses (sourced by
# scripts/check-package).
#
#   debian_sources CODENAME [APT_DIR]
#
# Prints one line "URI SUITE COMPONENT..." per binary ("deb") source of the
# release CODENAME (its own suite and CODENAME-updates, -security, ...) found
# in APT_DIR/sources.list, APT_DIR/sources.list.d/*.list (one-line form) and
# APT_DIR/sources.list.d/*.sources (deb822 form); APT_DIR defaults to
# /etc/apt. Skipped: disabled entries, source ("deb-src") entries, other
# releases, and entries signed by a key other than Debian's archive keyring,
# since a fresh Debian root has no other key. Prints nothing when none is found.

debian_sources() {
  local codename=$1 apt_dir=${2:-/etc/apt}
  local files=() file
  [ -f "$apt_dir/sources.list" ] && files+=("$apt_dir/sources.list")
  for file in "$apt_dir"/sources.list.d/*.list; do [ -f "$file" ] && files+=("$file"); done
  [ ${#files[@]} -gt 0 ] && awk -v codename="$codename" '
    function ours(suite) { return suite == codename || index(suite, codename "-") == 1 }
    function debian_key(options) {
      return options !~ /signed-by=/ || options ~ /signed-by=\/usr\/share\/keyrings\/debian-archive-keyring\.gpg/
    }
    {
      sub(/#.*/, "")
      if ($1 != "deb") next
      options = ""
      line = $0
      if (match(line, /\[[^]]*\]/)) { options = substr(line, RSTART, RLENGTH); line = substr(line, 1, RSTART - 1) substr(line, RSTART + RLENGTH) }
      n = split(line, f, /[ \t]+/)
      if (n < 4 || !ours(f[3]) || !debian_key(options)) next
      out = f[2] " " f[3]
      for (i = 4; i <= n; ++i) if (f[i] != "") out = out " " f[i]
      print out
    }' "${files[@]}"
  for file in "$apt_dir"/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # deb822: paragraphs of "Field: value" lines, continued by indented lines.
    awk -v codename="$codename" '
      function ours(suite) { return suite == codename || index(suite, codename "-") == 1 }
      function flush(   u, s, nu, ns, uris, suites, i, j) {
        if (types ~ /(^| )deb( |$)/ && tolower(enabled) != "no" &&
            (signed == "" || signed == "/usr/share/keyrings/debian-archive-keyring.gpg")) {
          nu = split(uris_field, uris, /[ \t]+/)
          ns = split(suites_field, suites, /[ \t]+/)
          for (i = 1; i <= nu; ++i) for (j = 1; j <= ns; ++j)
            if (uris[i] != "" && ours(suites[j])) print uris[i] " " suites[j] " " components
        }
        types = uris_field = suites_field = components = enabled = signed = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { next }  # continuation lines (an inline key) carry nothing we use
      {
        field = tolower(substr($0, 1, index($0, ":") - 1))
        value = substr($0, index($0, ":") + 1)
        gsub(/^[ \t]+|[ \t]+$/, "", value)
        if (field == "types") types = value
        else if (field == "uris") uris_field = value
        else if (field == "suites") suites_field = value
        else if (field == "components") components = value
        else if (field == "enabled") enabled = value
        else if (field == "signed-by") signed = (value == "" ? "inline" : value)
      }
      END { flush() }' "$file"
  done
  return 0
}
