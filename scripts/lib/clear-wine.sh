# Sourced by the scripts that run Wine: the caller's Wine settings change
# nothing. Every Wine variable is cleared; each script sets those it relies on.
for variable in $(compgen -e); do
  if [[ $variable == WINE* ]]; then unset "$variable"; fi
done
