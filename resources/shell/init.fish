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
# A time-limited context: when the shell goes back (seconds since the epoch),
# the rule's label, and the variables as they were before, "+VALUE" or "" for unset.
set -g __corvel_deadline
set -g __corvel_deadline_label
set -g __corvel_before
set -g __corvel_shell_variables CLOUDSDK_ACTIVE_CONFIG_NAME CLOUDSDK_CORE_PROJECT \
    CLOUDSDK_CORE_ACCOUNT CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT

set -g __corvel_variables @VARIABLES@

# Line 1 of the answer is the segment, the others the files it was read from.
function __corvel_prompt_update --on-event fish_prompt
    # fish has no clock of its own: `date` runs only while a time limit does.
    if test -n "$__corvel_deadline"; and test (date +%s) -ge $__corvel_deadline
        __corvel_time_is_up
    end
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

# The time limit of the context this shell was switched into has passed: back
# to the variables as they were before, and say so.
function __corvel_time_is_up
    for i in (seq (count $__corvel_shell_variables))
        set -l name $__corvel_shell_variables[$i]
        set -l value $__corvel_before[$i]
        if test -n "$value"
            set -gx $name (string sub --start 2 -- $value)
        else
            set -e $name
        end
    end
    set -g __corvel_deadline
    set -g __corvel_before
    printf 'corvel: the time limit of %s has passed; ' $__corvel_deadline_label >&2
    $__corvel_bin status --now-uses >&2
end

# `corvel use`, `corvel project`, `corvel account` and `corvel impersonate`
# change this shell's variable; everything else is the program's.
function corvel
    switch "$argv[1]"
        case use
            __corvel_switch use configuration CLOUDSDK_ACTIVE_CONFIG_NAME $argv[2..-1]
        case project
            __corvel_switch project project CLOUDSDK_CORE_PROJECT $argv[2..-1]
        case account
            __corvel_switch account account CLOUDSDK_CORE_ACCOUNT $argv[2..-1]
        case impersonate
            __corvel_switch impersonate 'service account' \
                CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT $argv[2..-1]
        case '*'
            $__corvel_bin $argv
    end
end

# The program's answer to a switch, in $__corvel_reply. Read through a pipe, so
# that the program has this function's standard input (where it may ask): a
# command substitution would have the terminal's.
function __corvel_answer
    $__corvel_bin $argv | read -z -g __corvel_reply
    return $pipestatus[1]
end

# NAME sets the variable once the program has checked the name and the context
# rules let the change through (asking first where one says so); "-" goes back
# to what it was before, as `cd -` does; --unset clears it; --global NAME has
# gcloud change it for every shell, which this one then follows. --yes, anywhere,
# switches without asking. Any other use (no name, --help, a mistake) the program
# answers. What the variable was is kept as "+VALUE", or "-" for unset.
function __corvel_switch --argument-names command noun variable
    set -l words
    set -l yes
    for word in $argv[4..-1]
        if test "$word" = --yes
            set yes --yes
        else
            set -a words $word
        end
    end
    set -l memory __corvel_previous_$variable
    set -l current -
    set -q $variable; and set current "+$$variable"
    set -l before
    for name in $__corvel_shell_variables
        if set -q $name
            set -a before "+$$name"
        else
            set -a before ""
        end
    end
    if test (count $words) -eq 1; and test "$words[1]" = -
        if not set -q $memory
            printf 'corvel %s: no previous %s in this shell\n' $command $noun >&2
            return 1
        end
        set -l previous $$memory
        if string match -q -- '+*' $previous
            set -l name (string sub --start 2 -- $previous)
            __corvel_answer $command --shell $yes -- $name; or return
            set -gx $variable $name
        else
            __corvel_answer $command --shell $yes --unset; or return
            set -e $variable
        end
    else if test (count $words) -eq 1; and test "$words[1]" = --unset
        __corvel_answer $command --shell $yes --unset; or return
        set -e $variable
    else if test (count $words) -eq 1; and not string match -q -- '-*' $words[1]
        __corvel_answer $command --shell $yes -- $words[1]; or return
        set -gx $variable $words[1]
    else if test (count $words) -eq 2; and test "$words[1]" = --global
        and not string match -q -- '-*' $words[2]
        __corvel_answer $command --shell $yes --global -- $words[2]; or return
        set -e $variable
    else
        $__corvel_bin $command $yes $words
        return
    end
    set -g $memory $current
    set -l say
    set -l limit 0
    set -l label
    for line in (string split \n -- $__corvel_reply)
        switch $line
            case 'say=*'
                set say (string sub --start 5 -- $line)
            case 'limit=*'
                set limit (string sub --start 7 -- $line)
            case 'label=*'
                set label (string sub --start 7 -- $line)
        end
    end
    test -n "$say"; and printf '%s\n' $say >&2
    if test "$limit" = keep
    else if string match -qr '^[1-9][0-9]*$' -- $limit
        if test -z "$__corvel_deadline"
            set -g __corvel_before $before
            set -g __corvel_deadline_label $label
            set -g __corvel_deadline (math (date +%s) + $limit)
        end
    else
        set -g __corvel_deadline
        set -g __corvel_before
    end
    return 0
end
