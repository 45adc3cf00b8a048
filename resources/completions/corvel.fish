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

set -l commands status init use project account list open help
complete -c corvel -f
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -s h -l help -d 'Show the help'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -s V -l version -d 'Show the version'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -l verbose -d 'Log what Corvel does'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a status -d 'Print the active gcloud context'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a init -d 'Print the shell integration'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a use -d 'Use a configuration in this shell'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a project -d 'Use a project in this shell'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a account -d 'Use an account in this shell'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a list -d 'List configurations, accounts or projects'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a open -d 'Open the Cloud Console on the project'
complete -c corvel -n "not __fish_seen_subcommand_from $commands" -a help -d 'Show the help of a command'

complete -c corvel -n '__fish_seen_subcommand_from status' -l json -d 'The whole context as JSON'
complete -c corvel -n '__fish_seen_subcommand_from status' -l format -x -d 'A label made from a template'
complete -c corvel -n '__fish_seen_subcommand_from init' -a 'bash zsh fish'
complete -c corvel -n '__fish_seen_subcommand_from use project account' -l global -d 'Have gcloud make the change for every shell'
complete -c corvel -n '__fish_seen_subcommand_from use project account' -l unset -d "Follow gcloud's own setting again"
complete -c corvel -n '__fish_seen_subcommand_from use' -a '(__corvel_names configurations)'
complete -c corvel -n '__fish_seen_subcommand_from project' -a '(__corvel_names projects)'
complete -c corvel -n '__fish_seen_subcommand_from account' -a '(__corvel_names accounts)'
complete -c corvel -n '__fish_seen_subcommand_from list' -l descriptions -d 'Follow each name with a description'
complete -c corvel -n '__fish_seen_subcommand_from list' -a 'configurations accounts projects'
complete -c corvel -n '__fish_seen_subcommand_from open' -l print -d 'Print the address instead of opening it'
complete -c corvel -n '__fish_seen_subcommand_from help' -a "$commands"
