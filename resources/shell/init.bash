# Corvel's shell integration for bash, printed by `corvel init bash`. Load it
# from ~/.bashrc with:  eval "$(corvel init bash)"
#
# $CORVEL_PROMPT holds the gcloud context for the prompt, for instance
#   PS1='\w${CORVEL_PROMPT:+ ($CORVEL_PROMPT)} \$ '
# and $CORVEL_PROMPT_FORMAT, when set, the template it is made with. Before each
# prompt `corvel status` runs again only if a file it read is newer than this
# shell's stamp (which it dates when it reads), or a CLOUDSDK_* variable
# changed; otherwise the prompt costs a few tests and no process.

__corvel_bin=@CORVEL@
__corvel_stamp=@STAMPS@/prompt-$$
__corvel_key=
__corvel_watch=()
CORVEL_PROMPT=

# What the answer depends on besides the files.
__corvel_prompt_key() {
    local name
    __corvel_new_key="${CORVEL_PROMPT_FORMAT-}|${HOME-}|${GOOGLE_APPLICATION_CREDENTIALS-}"
    for name in ${!CLOUDSDK_*}; do
        __corvel_new_key+="|$name=${!name}"
    done
}

__corvel_prompt_changed() {
    [[ $__corvel_new_key != "$__corvel_key" || ! -e $__corvel_stamp ]] && return 0
    local file
    for file in "${__corvel_watch[@]}"; do
        [[ $file -nt $__corvel_stamp ]] && return 0
    done
    return 1
}

# Line 1 of the answer is the segment, the others the files it was read from.
__corvel_prompt_refresh() {
    local output
    if [[ -n ${CORVEL_PROMPT_FORMAT-} ]]; then
        output=$("$__corvel_bin" status --prompt "$__corvel_stamp" --format "$CORVEL_PROMPT_FORMAT")
    else
        output=$("$__corvel_bin" status --prompt "$__corvel_stamp")
    fi
    __corvel_key=$__corvel_new_key
    CORVEL_PROMPT=${output%%$'\n'*}
    __corvel_watch=()
    if [[ $output == *$'\n'* ]]; then
        mapfile -t __corvel_watch <<<"${output#*$'\n'}"
    fi
}

__corvel_prompt_update() {
    local status=$?
    __corvel_prompt_key
    if __corvel_prompt_changed; then
        __corvel_prompt_refresh
    fi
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
