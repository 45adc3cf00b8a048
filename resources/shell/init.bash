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
# A time-limited context: when the shell goes back (seconds since the epoch),
# the rule's label, and the variables as they were before, "+VALUE" or "" for unset.
__corvel_deadline=
__corvel_deadline_label=
__corvel_before=()
__corvel_variables=(CLOUDSDK_ACTIVE_CONFIG_NAME CLOUDSDK_CORE_PROJECT CLOUDSDK_CORE_ACCOUNT
    CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT)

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
    [[ -z $__corvel_deadline ]] || ((EPOCHSECONDS < __corvel_deadline)) ||
        { __corvel_time_is_up; key="@KEY@"; }
    if [[ $key == "$__corvel_key" ]] &&
        ! [[ ${__corvel_watch[0]-} -nt $__corvel_stamp || ${__corvel_watch[1]-} -nt $__corvel_stamp ||
            ${__corvel_watch[2]-} -nt $__corvel_stamp || ${__corvel_watch[3]-} -nt $__corvel_stamp ||
            ${__corvel_watch[4]-} -nt $__corvel_stamp || ${__corvel_watch[5]-} -nt $__corvel_stamp ]] &&
        { ((${#__corvel_watch[@]} <= 6)) || ! __corvel_prompt_stale_beyond_six; }; then
        return $status
    fi
    __corvel_prompt_refresh "$key"
    return $status
}

if [[ -n ${PROMPT_COMMAND+set} && ${PROMPT_COMMAND@a} == *a* ]]; then
    [[ " ${PROMPT_COMMAND[*]} " == *" __corvel_prompt_update "* ]] ||
        PROMPT_COMMAND=(__corvel_prompt_update "${PROMPT_COMMAND[@]}")
elif [[ ${PROMPT_COMMAND-} != *__corvel_prompt_update* ]]; then
    PROMPT_COMMAND="__corvel_prompt_update${PROMPT_COMMAND:+;$PROMPT_COMMAND}"
fi

# The time limit of the context this shell was switched into has passed: back
# to the variables as they were before, and say so.
__corvel_time_is_up() {
    local i name value label=$__corvel_deadline_label
    for i in "${!__corvel_variables[@]}"; do
        name=${__corvel_variables[i]}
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
    local current=- yes= word
    local -a words=()
    [[ -n ${!variable+set} ]] && current=+${!variable}
    for word in "$@"; do
        if [[ $word == --yes ]]; then yes=--yes; else words+=("$word"); fi
    done
    set -- "${words[@]}"
    local -a before=()
    for word in "${__corvel_variables[@]}"; do
        before+=("${!word++}${!word-}")
    done
    local answer
    if [[ $# -eq 1 && $1 == - ]]; then
        local previous=${!memory-}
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
    printf -v "$memory" %s "$current"
    local line say= limit=0 label=
    while IFS= read -r line; do
        case $line in
        say=*) say=${line#say=} ;;
        limit=*) limit=${line#limit=} ;;
        label=*) label=${line#label=} ;;
        esac
    done <<<"$answer"
    [[ -n $say ]] && printf '%s\n' "$say" >&2
    if [[ $limit == keep ]]; then
        :
    elif [[ $limit == [1-9]* ]]; then
        if [[ -z $__corvel_deadline ]]; then
            __corvel_before=("${before[@]}")
            __corvel_deadline_label=$label
            __corvel_deadline=$((EPOCHSECONDS + limit))
        fi
    else
        __corvel_deadline=
        __corvel_before=()
    fi
    return 0
}
