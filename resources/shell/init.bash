# Corvel's shell integration for bash, printed by `corvel init bash`. Load it
# from ~/.bashrc with:  eval "$(corvel init bash)"
#
# $CORVEL_PROMPT holds the gcloud context for the prompt, for instance
#   PS1='\w${CORVEL_PROMPT:+ ($CORVEL_PROMPT)} \$ '
# and $CORVEL_PROMPT_FORMAT, when set, the template it is made with. Before each
# prompt `corvel status` runs again only if a file it read is newer than this
# shell's stamp (which it dates when it reads), or a variable it reads changed;
# otherwise the prompt costs a few tests and no process.

__corvel_bin=@CORVEL@
__corvel_stamp=@STAMPS@/prompt-$$
__corvel_key=
__corvel_watch=()
CORVEL_PROMPT=

# Line 1 of the answer is the segment, the others the files it was read from.
__corvel_prompt_refresh() {
    local output
    if [[ -n ${CORVEL_PROMPT_FORMAT-} ]]; then
        output=$("$__corvel_bin" status --prompt "$__corvel_stamp" --format "$CORVEL_PROMPT_FORMAT")
    else
        output=$("$__corvel_bin" status --prompt "$__corvel_stamp")
    fi
    __corvel_key=$1
    CORVEL_PROMPT=${output%%$'\n'*}
    __corvel_watch=()
    if [[ $output == *$'\n'* ]]; then
        mapfile -t __corvel_watch <<<"${output#*$'\n'}"
    fi
}

# Whether a file past the first six is newer than the stamp.
__corvel_prompt_stale_beyond_six() {
    local file
    for file in "${__corvel_watch[@]:6}"; do
        [[ $file -nt $__corvel_stamp ]] && return 0
    done
    return 1
}

# Runs before every prompt, so it is tests alone, in one function: the
# variables the answer depends on, then the files (usually five or six, and
# the tests written out: a loop costs as much as they do).
__corvel_prompt_update() {
    local status=$? key="@KEY@"
    if [[ $key == "$__corvel_key" ]] &&
        ! [[ ${__corvel_watch[0]} -nt $__corvel_stamp || ${__corvel_watch[1]} -nt $__corvel_stamp ||
            ${__corvel_watch[2]} -nt $__corvel_stamp || ${__corvel_watch[3]} -nt $__corvel_stamp ||
            ${__corvel_watch[4]} -nt $__corvel_stamp || ${__corvel_watch[5]} -nt $__corvel_stamp ]] &&
        { ((${#__corvel_watch[@]} <= 6)) || ! __corvel_prompt_stale_beyond_six; }; then
        return $status
    fi
    __corvel_prompt_refresh "$key"
    return $status
}

if [[ ${PROMPT_COMMAND@a} == *a* ]]; then
    [[ " ${PROMPT_COMMAND[*]} " == *" __corvel_prompt_update "* ]] ||
        PROMPT_COMMAND=(__corvel_prompt_update "${PROMPT_COMMAND[@]}")
elif [[ ${PROMPT_COMMAND-} != *__corvel_prompt_update* ]]; then
    PROMPT_COMMAND="__corvel_prompt_update${PROMPT_COMMAND:+;$PROMPT_COMMAND}"
fi

# `corvel use`, `corvel project` and `corvel account` change this shell's
# variable; everything else is the program's.
corvel() {
    case ${1-} in
    use) shift && __corvel_switch use configuration CLOUDSDK_ACTIVE_CONFIG_NAME "$@" ;;
    project) shift && __corvel_switch project project CLOUDSDK_CORE_PROJECT "$@" ;;
    account) shift && __corvel_switch account account CLOUDSDK_CORE_ACCOUNT "$@" ;;
    *) "$__corvel_bin" "$@" ;;
    esac
}

# NAME sets the variable after the program has checked the name; "-" goes
# back to what it was before, as `cd -` does; --unset clears it; --global NAME
# has gcloud change it for every shell, which this one then follows. Any other
# use (--help, a mistake) the program answers. What the variable was is kept
# as "+VALUE", or "-" for unset.
__corvel_switch() {
    local command=$1 noun=$2 variable=$3 memory=__corvel_previous_$3
    shift 3
    local current=-
    [[ -n ${!variable+set} ]] && current=+${!variable}
    if [[ $# -eq 1 && $1 == - ]]; then
        local previous=${!memory-}
        if [[ -z $previous ]]; then
            printf 'corvel %s: no previous %s in this shell\n' "$command" "$noun" >&2
            return 1
        fi
        if [[ $previous == +* ]]; then
            "$__corvel_bin" "$command" --check -- "${previous#+}" || return
            export "$variable=${previous#+}"
        else
            unset "$variable"
        fi
    elif [[ $# -eq 1 && $1 == --unset ]]; then
        unset "$variable"
    elif [[ $# -eq 1 && $1 != -* ]]; then
        "$__corvel_bin" "$command" --check -- "$1" || return
        export "$variable=$1"
    elif [[ $# -eq 2 && $1 == --global && $2 != -* ]]; then
        "$__corvel_bin" "$command" --global -- "$2" || return
        unset "$variable"
    else
        "$__corvel_bin" "$command" "$@"
        return
    fi
    printf -v "$memory" %s "$current"
}
