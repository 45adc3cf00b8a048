# Corvel's shell integration for fish, printed by `corvel init fish`. Load it
# from ~/.config/fish/config.fish with:  corvel init fish | source
#
# $CORVEL_PROMPT holds the gcloud context for the prompt, for instance in
# fish_prompt:  printf '%s (%s)> ' (prompt_pwd) "$CORVEL_PROMPT"
# and $CORVEL_PROMPT_FORMAT, when set, the template it is made with. Before each
# prompt `corvel status` runs again only if a file it read is newer than this
# shell's stamp (which it dates when it reads), or a variable it reads changed;
# otherwise the prompt costs a few tests and no process.

set -g __corvel_bin @CORVEL@
set -g __corvel_stamp @STAMPS@/prompt-$fish_pid
set -g __corvel_key
set -g __corvel_watch
set -g CORVEL_PROMPT

set -g __corvel_variables @VARIABLES@

# Line 1 of the answer is the segment, the others the files it was read from.
function __corvel_prompt_update --on-event fish_prompt
    set -l key
    for name in $__corvel_variables
        set -q $name; and set -a key "$name=$$name"
    end
    set key "$key"
    if test "$key" = "$__corvel_key"
        set -l stale 0
        for file in $__corvel_watch
            if test $file -nt $__corvel_stamp
                set stale 1
                break
            end
        end
        test $stale = 1; or return 0
    end
    set -l output
    if test -n "$CORVEL_PROMPT_FORMAT"
        set output ($__corvel_bin status --prompt $__corvel_stamp --format "$CORVEL_PROMPT_FORMAT")
    else
        set output ($__corvel_bin status --prompt $__corvel_stamp)
    end
    set -g __corvel_key $key
    set -g CORVEL_PROMPT "$output[1]"
    set -g __corvel_watch $output[2..-1]
end

# `corvel use`, `corvel project` and `corvel account` change this shell's
# variable; everything else is the program's.
function corvel
    switch "$argv[1]"
        case use
            __corvel_switch use configuration CLOUDSDK_ACTIVE_CONFIG_NAME $argv[2..-1]
        case project
            __corvel_switch project project CLOUDSDK_CORE_PROJECT $argv[2..-1]
        case account
            __corvel_switch account account CLOUDSDK_CORE_ACCOUNT $argv[2..-1]
        case '*'
            $__corvel_bin $argv
    end
end

# NAME sets the variable after the program has checked the name; "-" goes
# back to what it was before, as `cd -` does; --unset clears it; --global NAME
# has gcloud change it for every shell, which this one then follows. Any other
# use (--help, a mistake) the program answers. What the variable was is kept
# as "+VALUE", or "-" for unset.
function __corvel_switch --argument-names command noun variable
    set -l words $argv[4..-1]
    set -l memory __corvel_previous_$variable
    set -l current -
    set -q $variable; and set current "+$$variable"
    if test (count $words) -eq 1; and test "$words[1]" = -
        if not set -q $memory
            printf 'corvel %s: no previous %s in this shell\n' $command $noun >&2
            return 1
        end
        set -l previous $$memory
        if string match -q -- '+*' $previous
            set -l name (string sub --start 2 -- $previous)
            $__corvel_bin $command --check -- $name; or return
            set -gx $variable $name
        else
            set -e $variable
        end
    else if test (count $words) -eq 1; and test "$words[1]" = --unset
        set -e $variable
    else if test (count $words) -eq 1; and not string match -q -- '-*' $words[1]
        $__corvel_bin $command --check -- $words[1]; or return
        set -gx $variable $words[1]
    else if test (count $words) -eq 2; and test "$words[1]" = --global
        and not string match -q -- '-*' $words[2]
        $__corvel_bin $command --global -- $words[2]; or return
        set -e $variable
    else
        $__corvel_bin $command $words
        return
    end
    set -g $memory $current
end
