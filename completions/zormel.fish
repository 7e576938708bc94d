# fish completion for zormel: its options, and as names the menu files (*.mdf in any case) and
# the directories that may hold more of them.

function __zormel_menu_files --description 'Menu files and directories that complete the token'
    # The shell's own file completion (quotes, ~ and all), narrowed to menu files in any case.
    set -l token (commandline -ct)
    complete -C "__fish_command_without_completions $token" | string match -ri -- '^.*(?:\.mdf|/)$'
end

function __zormel_has_mode --description 'Whether the command line holds --check, --diff or --all'
    __fish_contains_opt -s c -s d -s a check diff all
end

function __zormel_ends --description 'Whether the command line holds --help or --version'
    __fish_contains_opt -s h help version
end

complete -c zormel -f
complete -c zormel -n 'not __zormel_ends; and not __fish_contains_opt -s a all' \
    -a '(__zormel_menu_files)'
complete -c zormel -n 'not __zormel_ends; and not __zormel_has_mode' -s c -l check \
    -d 'Write nothing; list the problems of each file that is not tidy'
complete -c zormel -n 'not __zormel_ends; and not __zormel_has_mode' -s d -l diff \
    -d 'Write nothing; show what a rewrite would change'
complete -c zormel -n 'not __zormel_ends; and not __zormel_has_mode' -s a -l all \
    -d 'Rewrite every menu file of the current directory'
complete -c zormel -n 'not __zormel_ends; and not __fish_contains_opt -s c -s a check all' \
    -l color -x -a 'auto always never' -d 'Colour the diff'
complete -c zormel -n 'not __zormel_ends; and not __zormel_has_mode' -s h -l help \
    -d 'Show the help text and exit'
complete -c zormel -n 'not __zormel_ends; and not __zormel_has_mode' -l version \
    -d 'Show the version and exit'
