# Corvel's shell integration for zsh, printed by `corvel init zsh`. Load it
# from ~/.zshrc with:  eval "$(corvel init zsh)"
#
# $CORVEL_PROMPT holds the gcloud context for the prompt, with "%" doubled so
# that it shows as it is, for instance
#   setopt prompt_subst; PROMPT='%~${CORVEL_PROMPT:+ ($CORVEL_PROMPT)} %# '
# and $CORVEL_PROMPT_FORMAT, when set, the template it is made with. Before each
# prompt `corvel status` runs again only if a file it read is newer than this
# shell's stamp (which it dates when it reads), or a variable it reads changed;
# otherwise the prompt costs a few tests and no process.

typeset -g __corvel_bin=@CORVEL@
typeset -g __corvel_stamp=@STAMPS@/prompt-$$
typeset -g __corvel_key=
typeset -ga __corvel_watch=()
typeset -g CORVEL_PROMPT=
# A time-limited context: when the shell goes back (seconds since the epoch),
# the rule's label, and the variables as they were before, "+VALUE" or "" for unset.
zmodload zsh/datetime
typeset -g __corvel_deadline=
typeset -g __corvel_deadline_label=
typeset -ga __corvel_before=()
typeset -ga __corvel_variables=(CLOUDSDK_ACTIVE_CONFIG_NAME CLOUDSDK_CORE_PROJECT
    CLOUDSDK_CORE_ACCOUNT CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT)

# Line 1 of the answer is the segment, the others the files it was read from.
__corvel_prompt_refresh() {
    local output
    if [[ -n ${CORVEL_PROMPT_FORMAT-} ]]; then
        output=$("$__corvel_bin" status --prompt "$__corvel_stamp" --format "$CORVEL_PROMPT_FORMAT")
    else
        output=$("$__corvel_bin" status --prompt "$__corvel_stamp")
    fi
    __corvel_key=$1
    local segment=${output%%$'\n'*}
    CORVEL_PROMPT=${segment//\%/%%}
    __corvel_watch=()
    if [[ $output == *$'\n'* ]]; then
        __corvel_watch=("${(@f)${output#*$'\n'}}")
    fi
}

# Whether a file past the first six is newer than the stamp.
__corvel_prompt_stale_beyond_six() {
    local file
    for file in "${(@)__corvel_watch[7,-1]}"; do
        [[ $file -nt $__corvel_stamp ]] && return 0
    done
    return 1
}

# Runs before every prompt, so it is tests alone, in one function: the
# variables the answer depends on, then the files (usually five or six, and
# the tests written out: a loop costs as much as they do).
__corvel_prompt_update() {
    local key="@KEY@"
    [[ -z $__corvel_deadline ]] || (( EPOCHSECONDS < __corvel_deadline )) ||
        { __corvel_time_is_up; key="@KEY@"; }
    if [[ $key == "$__corvel_key" ]] &&
        ! [[ $__corvel_watch[1] -nt $__corvel_stamp || $__corvel_watch[2] -nt $__corvel_stamp ||
            $__corvel_watch[3] -nt $__corvel_stamp || $__corvel_watch[4] -nt $__corvel_stamp ||
            $__corvel_watch[5] -nt $__corvel_stamp || $__corvel_watch[6] -nt $__corvel_stamp ]] &&
        { (( $#__corvel_watch <= 6 )) || ! __corvel_prompt_stale_beyond_six; }; then
        return
    fi
    __corvel_prompt_refresh "$key"
}

autoload -Uz add-zsh-hook
add-zsh-hook precmd __corvel_prompt_update

# The time limit of the context this shell was switched into has passed: back
# to the variables as they were before, and say so.
__corvel_time_is_up() {
    local i name value label=$__corvel_deadline_label
    for (( i = 1; i <= $#__corvel_variables; i++ )); do
        name=$__corvel_variables[i]
        value=${__corvel_before[i]-}
        if [[ -n $value ]]; then
            export "$name=${value#+}"
        else
            unset "$name"
        fi
    done
    __corvel_deadline=
    __corvel_before=()
    printf 'corvel: the time limit of %s has passed; ' "$label" >&2
    "$__corvel_bin" status --now-uses >&2
}

# `corvel use`, `corvel project`, `corvel account` and `corvel impersonate`
# change this shell's variable; everything else is the program's.
corvel() {
    case ${1-} in
    use) shift && __corvel_switch use configuration CLOUDSDK_ACTIVE_CONFIG_NAME "$@" ;;
    project) shift && __corvel_switch project project CLOUDSDK_CORE_PROJECT "$@" ;;
    account) shift && __corvel_switch account account CLOUDSDK_CORE_ACCOUNT "$@" ;;
    impersonate)
        shift && __corvel_switch impersonate 'service account' \
            CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT "$@"
        ;;
    *) "$__corvel_bin" "$@" ;;
    esac
}

# NAME sets the variable once the program has checked the name and the context
# rules let the change through (asking first where one says so); "-" goes back
# to what it was before, as `cd -` does; --unset clears it; --global NAME has
# gcloud change it for every shell, which this one then follows. --yes, anywhere,
# switches without asking. Any other use (no name, --help, a mistake) the program
# answers. What the variable was is kept as "+VALUE", or "-" for unset.
__corvel_switch() {
    local command=$1 noun=$2 variable=$3 memory=__corvel_previous_$3
    shift 3
    local current=- word
    local -a yes=() words=() before=()
    (( ${+parameters[$variable]} )) && current=+${(P)variable}
    for word in "$@"; do
        if [[ $word == --yes ]]; then yes=(--yes); else words+=("$word"); fi
    done
    set -- "${words[@]}"
    for word in $__corvel_variables; do
        if (( ${+parameters[$word]} )); then before+=("+${(P)word}"); else before+=(""); fi
    done
    local answer
    if [[ $# -eq 1 && $1 == - ]]; then
        local previous=${(P)memory-}
        if [[ -z $previous ]]; then
            printf 'corvel %s: no previous %s in this shell\n' "$command" "$noun" >&2
            return 1
        fi
        if [[ $previous == +* ]]; then
            answer=$("$__corvel_bin" "$command" --shell $yes -- "${previous#+}") || return
            export "$variable=${previous#+}"
        else
            answer=$("$__corvel_bin" "$command" --shell $yes --unset) || return
            unset "$variable"
        fi
    elif [[ $# -eq 1 && $1 == --unset ]]; then
        answer=$("$__corvel_bin" "$command" --shell $yes --unset) || return
        unset "$variable"
    elif [[ $# -eq 1 && $1 != -* ]]; then
        answer=$("$__corvel_bin" "$command" --shell $yes -- "$1") || return
        export "$variable=$1"
    elif [[ $# -eq 2 && $1 == --global && $2 != -* ]]; then
        answer=$("$__corvel_bin" "$command" --shell $yes --global -- "$2") || return
        unset "$variable"
    else
        "$__corvel_bin" "$command" $yes "$@"
        return
    fi
    typeset -g "$memory=$current"
    local line say= limit=0 label=
    for line in "${(@f)answer}"; do
        case $line in
        say=*) say=${line#say=} ;;
        limit=*) limit=${line#limit=} ;;
        label=*) label=${line#label=} ;;
        esac
    done
    [[ -n $say ]] && printf '%s\n' "$say" >&2
    if [[ $limit == keep ]]; then
        :
    elif [[ $limit == [1-9]* ]]; then
        if [[ -z $__corvel_deadline ]]; then
            __corvel_before=("${before[@]}")
            __corvel_deadline_label=$label
            __corvel_deadline=$(( EPOCHSECONDS + limit ))
        fi
    else
        __corvel_deadline=
        __corvel_before=()
    fi
    return 0
}
