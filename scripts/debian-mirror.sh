# Prints the Debian archive this machine's apt uses for bookworm, read from its
# own sources as apt-get reads them (sources.list and sources.list.d/*.list in
# the one-line form, sources.list.d/*.sources in the deb822 form), so that the
# debootstrap of a fresh Debian 12 downloads from where this machine does.
# Sourced by the scripts that bootstrap one; the argument, for a check, reads
# another directory in place of /etc/apt.
debian_mirror() {
    local dir=${1:-/etc/apt}
    local files=()
    [ -f "$dir/sources.list" ] && files+=("$dir/sources.list")
    local file
    for file in "$dir"/sources.list.d/*.list "$dir"/sources.list.d/*.sources; do
        [ -f "$file" ] && files+=("$file")
    done
    local uri
    uri=$(awk '
        function found(u) { if (!done) { sub(/\/+$/, "", u); print u }; done = 1; exit }
        function suiteOk(s) { return s == "bookworm" || s == "stable" }
        # A deb822 file may end without a blank line after its last stanza.
        FNR == 1 { stanza() }
        FILENAME ~ /\.sources$/ {
            # deb822: stanzas of "Field: value" separated by blank lines.
            if ($0 ~ /^[[:space:]]*#/) next
            if ($0 ~ /^[[:space:]]*$/) { stanza(); next }
            field = tolower($1); sub(/:$/, "", field)
            value = $0; sub(/^[^:]*:[[:space:]]*/, "", value)
            if (field == "types") types = value
            else if (field == "uris") uris = value
            else if (field == "suites") suites = value
            else if (field == "enabled") enabled = tolower(value)
            next
        }
        {
            # One-line form: deb [options] uri suite component...
            sub(/#.*/, "")
            if ($1 != "deb") next
            i = 2
            if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
            if (suiteOk($(i + 1))) found($i)
        }
        function stanza(   n, t, u, s, k, j) {
            if (enabled != "no" && (" " types " ") ~ / deb /) {
                n = split(suites, s, /[[:space:]]+/)
                for (k = 1; k <= n; k++)
                    if (suiteOk(s[k])) { split(uris, u, /[[:space:]]+/); found(u[1]) }
            }
            types = uris = suites = enabled = ""
        }
        END { stanza() }
    ' "${files[@]}" /dev/null)
    if [ -z "$uri" ]; then
        echo "no Debian bookworm archive in $dir/sources.list or $dir/sources.list.d/" >&2
        return 1
    fi
    printf '%s\n' "$uri"
}
