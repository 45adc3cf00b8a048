# bash completion for corvel: subcommands, options, configuration names,
# signed-in accounts and the project ids the tray application fetched last.
# The names come from `corvel list`, which reads files and never runs gcloud.

_corvel_names() {
    local name
    while IFS= read -r name; do
        [[ $name == "$2"* ]] && COMPREPLY+=("$name")
    done < <("${__corvel_bin:-corvel}" list "$1" 2>/dev/null)
}

_corvel() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local i command= position=0 words=
    COMPREPLY=()
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ -z $command ]]; then
            case ${COMP_WORDS[i]} in
            -platform | -platformpluginpath | -platformtheme | -plugin | -style | -stylesheet | \
                -display | -geometry | -qwindowgeometry | -qwindowicon | -qwindowtitle | -session)
                ((i++)) ;;
            -*) ;;
            *) command=${COMP_WORDS[i]} ;;
            esac
        elif [[ ${COMP_WORDS[i]} != -* ]]; then
            ((position++))
        fi
    done

    case $command in
    "")
        if [[ $cur == -* ]]; then
            words="--help --version --verbose"
        else
            words="status init use project account list open help"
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
    use | project | account)
        if [[ $cur == -* ]]; then
            words="- --unset --global --help"
        elif ((position == 0)); then
            case $command in
            use) _corvel_names configurations "$cur" ;;
            project) _corvel_names projects "$cur" ;;
            account) _corvel_names accounts "$cur" ;;
            esac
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
        ((position == 0)) && words="status init use project account list open"
        ;;
    esac
    COMPREPLY=($(compgen -W "$words" -- "$cur"))
}

complete -F _corvel corvel
