# bash completion for corvel: subcommands, options, configuration names,
# signed-in accounts and the project ids the tray application fetched last.
# The names come from `corvel list`, which reads files and never runs gcloud.

# Each name goes into the command line quoted (printf %q), as zsh and fish
# quote theirs: a name read from a file is a word, never code.
_corvel_names() {
    local name quoted
    while IFS= read -r name; do
        printf -v quoted %q "$name"
        [[ $name == "$2"* || $quoted == "$2"* ]] && COMPREPLY+=("$quoted")
    done < <("${__corvel_bin:-corvel}" list "$1" 2>/dev/null)
}

_corvel() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local i command= position=0 words= separator=0
    COMPREPLY=()
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ $command == exec && ${COMP_WORDS[i]} == -- ]]; then
            separator=$i
            break
        elif [[ -z $command ]]; then
            case ${COMP_WORDS[i]} in
            -platform | -platformpluginpath | -platformtheme | -plugin | -style | -stylesheet | \
                -display | -geometry | -qwindowgeometry | -qwindowicon | -qwindowtitle | -session)
                ((i++)) ;;
            -*) ;;
            *) command=${COMP_WORDS[i]} ;;
            esac
        elif [[ ${COMP_WORDS[i]} != -* ]]; then
            # An option's value is no argument of its own.
            case ${COMP_WORDS[i - 1]} in
            --project | --account | --impersonate) ;;
            *) ((position++)) ;;
            esac
        fi
    done

    case $command in
    "")
        if [[ $cur == -* ]]; then
            words="--help --version --verbose"
        else
            words="status init use project account impersonate exec list open help"
        fi
        ;;
    status)
        [[ $prev == --format ]] && return 0
        words="--json --format --help"
        ;;
    init)
        ((position == 0)) && words="bash zsh fish"
        words+=" --help"
        ;;
    use | project | account | impersonate)
        if [[ $cur == -* ]]; then
            words="- --unset --global --yes --help"
        elif ((position == 0)); then
            case $command in
            use) _corvel_names configurations "$cur" ;;
            project) _corvel_names projects "$cur" ;;
            account) _corvel_names accounts "$cur" ;;
            esac
            return 0
        fi
        ;;
    exec)
        # After "--", the command to run, completed as its own.
        if ((separator > 0)); then
            if declare -F _command_offset >/dev/null; then
                _command_offset $((separator + 1))
            else
                COMPREPLY=($(compgen -c -- "$cur"))
            fi
            return 0
        fi
        case $prev in
        --project)
            _corvel_names projects "$cur"
            return 0
            ;;
        --account)
            _corvel_names accounts "$cur"
            return 0
            ;;
        --impersonate) return 0 ;;
        esac
        if [[ $cur == -* ]]; then
            words="--project --account --impersonate --yes --adc --help --"
        elif ((position == 0)); then
            _corvel_names configurations "$cur"
            return 0
        fi
        ;;
    list)
        ((position == 0)) && words="configurations accounts projects"
        words+=" --descriptions --help"
        ;;
    open)
        words="--print --help"
        ;;
    help)
        ((position == 0)) && words="status init use project account impersonate exec list open"
        ;;
    esac
    COMPREPLY=($(compgen -W "$words" -- "$cur"))
}

complete -F _corvel corvel
