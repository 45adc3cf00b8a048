# fish completion for corvel: subcommands, options, configuration names,
# signed-in accounts and the project ids the tray application fetched last.
# The names come from `corvel list`, which reads files and never runs gcloud.

function __corvel_names --argument-names what
    if set -q __corvel_bin
        $__corvel_bin list --descriptions $what 2>/dev/null
    else
        command corvel list --descriptions $what 2>/dev/null
    end
end

set -l commands status init use project account impersonate exec list open help
complete -c corvel -f
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -s h -l help -d 'Show the help'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -s V -l version -d 'Show the version'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -l verbose -d 'Log what Corvel does'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a status -d 'Print the active gcloud context'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a init -d 'Print the shell integration'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a use -d 'Use a configuration in this shell'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a project -d 'Use a project in this shell'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a account -d 'Use an account in this shell'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a impersonate -d 'Impersonate a service account in this shell'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a exec -d 'Run a command in a fixed context'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a list -d 'List configurations, accounts or projects'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a open -d 'Open the Cloud Console on the project'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a help -d 'Show the help of a command'

complete -c corvel -n '__fish_seen_subcommand_from status' -l json -d 'The whole context as JSON'
complete -c corvel -n '__fish_seen_subcommand_from status' -l format -x -d 'A label made from a template'
complete -c corvel -n '__fish_seen_subcommand_from init' -a 'bash zsh fish'
complete -c corvel -n '__fish_seen_subcommand_from use project account impersonate' -l global -d 'Have gcloud make the change for every shell'
complete -c corvel -n '__fish_seen_subcommand_from use project account impersonate' -l unset -d "Follow gcloud's own setting again"
complete -c corvel -n '__fish_seen_subcommand_from use project account impersonate exec' -l yes -d 'Switch without asking'
complete -c corvel -n '__fish_seen_subcommand_from use' -a '(__corvel_names configurations)'
complete -c corvel -n '__fish_seen_subcommand_from project' -a '(__corvel_names projects)'
complete -c corvel -n '__fish_seen_subcommand_from account' -a '(__corvel_names accounts)'
# exec: the configuration, its options, and after "--" the command as its own.
function __corvel_exec_command
    set -l words (commandline -opc)
    set -l at (contains -i -- -- $words); or return 1
    complete -C (string join ' ' -- $words[(math $at + 1)..-1] (commandline -ct))
end
complete -c corvel -n '__fish_seen_subcommand_from exec; and not contains -- -- (commandline -opc)' -a '(__corvel_names configurations)'
complete -c corvel -n '__fish_seen_subcommand_from exec; and not contains -- -- (commandline -opc)' -l project -x -a '(__corvel_names projects)' -d 'Use this project'
complete -c corvel -n '__fish_seen_subcommand_from exec; and not contains -- -- (commandline -opc)' -l account -x -a '(__corvel_names accounts)' -d 'Use this account'
complete -c corvel -n '__fish_seen_subcommand_from exec; and not contains -- -- (commandline -opc)' -l impersonate -x -d 'Impersonate this service account'
complete -c corvel -n '__fish_seen_subcommand_from exec; and contains -- -- (commandline -opc)' -a '(__corvel_exec_command)'
complete -c corvel -n '__fish_seen_subcommand_from list' -l descriptions -d 'Follow each name with a description'
complete -c corvel -n '__fish_seen_subcommand_from list' -a 'configurations accounts projects'
complete -c corvel -n '__fish_seen_subcommand_from open' -l print -d 'Print the address instead of opening it'
complete -c corvel -n '__fish_seen_subcommand_from help' -a "$commands"
