# bash completion for vx3915-ctl: the program itself names the candidates (commands, options,
# keys and their values, present ports), so this file never falls behind its options.

_vx3915_ctl()
{
    # bash splits "--set parity=E" and by-path names at "=" and ":": join them again, as
    # the program reads them.
    local -a words=()
    local i cword=0 word
    for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
        word=${COMP_WORDS[i]}
        if ((i > 1)) && [[ $word == [=:]* || ${COMP_WORDS[i - 1]} == *[=:] ]]; then
            words[${#words[@]} - 1]+=$word
        else
            words+=("$word")
        fi
        ((i == COMP_CWORD)) && cword=$((${#words[@]} - 1))
    done
    local cur=${words[cword]}

    local IFS=$'\n'
    local -a candidates
    candidates=($("${words[0]}" __complete "$((cword - 1))" "${words[@]:1}" 2>/dev/null))
    if ((${#candidates[@]} == 0)); then
        COMPREPLY=($(compgen -f -- "$cur"))
        compopt -o filenames 2>/dev/null
        return 0
    fi
    # bash replaces only what follows the last "=" or ":" of the word.
    local kept=${cur%"${cur##*[=:]}"}
    COMPREPLY=("${candidates[@]#"$kept"}")
    [[ ${#candidates[@]} == 1 && ${candidates[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
}
complete -F _vx3915_ctl vx3915-ctl
