# shellcheck shell=bash
# Sourced by scripts/node.sh and scripts/run-node.sh: the Node the JavaScript
# tests need, the one fetched when the machine's is older, where it is kept,
# and the checks that keep anything else from running in its place.
#
#   node_minimum, node_version, node_arch
#   node_integrity      the npm registry's hash of node-linux-<arch>@<version>
#   node_sha512         the hash of that package's bin/node
#   node_entry          the folder name a fetched node is kept under
#   node_is_pinned PATH the file at PATH is the pinned node, and nobody but
#                       this user and root can change it (a link, a planted
#                       or damaged one is not); sets node_path to the path
#                       to run, with every link resolved
#   node_cache_dir      prints the cache folder (links resolved), or fails
#                       saying why there is none that is the user's alone
#
# The cache is $DWB_NODE_CACHE, else dwellbook/node below $XDG_CACHE_HOME or
# the home folder's .cache. Without HOME the home comes from the account
# database, never a shared folder: whoever can write to a folder on the way
# could put another program where the node is looked for. The folders are
# checked where links lead, and the node is run by that resolved path, so
# nothing on its way can be swapped between the check and the run.

node_minimum=22.19.0
node_version=24.24.0
case "${HOSTTYPE:-$(uname -m)}" in
  x86_64)
    node_arch=x64
    node_integrity=sha512-xYN4A7XAcYxmqIBttSk7fqc+bJzsZoID7vOkRt0Q15P21Sjc9NdoOQWk94YYs8LQNaCUhN7P0Kz0quC7Q6+/TA==
    node_sha512=113844a56bac8c552c5c341a28aa10e636e28d415a57f57e898b75e3114f8a20687138e866b637d381976b3b9d7df140e86f6499746bf86305e98815a9ad8d4b
    ;;
  aarch64)
    node_arch=arm64
    node_integrity=sha512-pxQg6NSyNSbDkc/kp1M+AiVWL5piml+GwA7qVlho/cwdJ/7EHbxWGlyM4rnaDtsSN6opRIRQb3mt0tzoslDotQ==
    node_sha512=fe0da5bc13a03a4b22d2f36d0301332b6b466f8fe82550d360896f540d4ebe0e44a29a6059ae7816e4a69155659db1a65c5c5a8f2acf7f49fd81228ff2f85574
    ;;
  *) node_arch="" node_integrity="" node_sha512="" ;;
esac
node_entry="node-v$node_version-linux-$node_arch"

# node_own_group GID: GID is this user's own group, so that its write access
# is the user's alone: the user's primary group in the account database,
# named as the user, listing no other member and the primary group of no other
# account (the rule of Debian's user-private groups, which umask 002 leaves
# writable). Each group is asked about once a run: with umask 002 every folder
# down to the node has the same group, and the launcher checks them all
# before each test's node starts.
declare -gA node_group_verdicts=()
node_own_group() {
  if [ -z "${node_group_verdicts[$1]+set}" ]; then
    node_group_verdicts[$1]=no
    ! node_ask_own_group "$1" || node_group_verdicts[$1]=yes
  fi
  [ "${node_group_verdicts[$1]}" = yes ]
}
node_ask_own_group() {
  local gid="$1" me="" pgid="" name uid g members
  while IFS=: read -r name _ uid g _; do
    if [ "$uid" = "$EUID" ]; then
      me="$name" pgid="$g"
    elif [ "$g" = "$gid" ]; then
      return 1
    fi
  done < <(getent passwd)
  # (a directory service may list no accounts at all)
  [ -n "$me" ] || IFS=: read -r me _ _ pgid _ < <(getent passwd "$EUID") || return 1
  [ "$gid" = "$pgid" ] || return 1
  IFS=: read -r name _ _ members < <(getent group "$gid") || return 1
  [ "$name" = "$me" ] || return 1
  [ -z "$members" ] || [ "$members" = "$me" ]
}

# node_group_name GID: the group's name, or nothing.
node_group_name() { getent group "$1" | cut -d: -f1 || true; }
# node_group_refusal FOLDER GID HOW MODE: FOLDER can be written by group GID,
# which is not the user's own (HOW says through what; chmod MODE takes it away).
node_group_refusal() {
  node_refusal="$1 can be written by group $(node_group_name "$2") ($2, $3), which is not yours alone; run chmod $4 $1"
}

# node_acl_lets_in PATH GID: PATH carries an access ACL (its mode's group bits
# are then the ACL's mask, not the rights of its group GID); true when an
# entry gives write to someone besides this user, root and the user's own
# group, and sets node_refusal to which. A read-only grant (as one gives a web
# server to reach a folder) lets nobody in.
node_acl_lets_in() {
  local d="$1" gid="$2" entries=() entry tag who perms mask=""
  if ! command -v getfacl >/dev/null; then
    node_refusal="$d carries an ACL that may let others write to it, and getfacl (Debian's acl package) is not installed to read it; install acl, or run setfacl -b $d to remove the ACL"
    return 0
  fi
  mapfile -t entries < <(getfacl --absolute-names --numeric --access --omit-header -- "$d" 2>/dev/null)
  for entry in "${entries[@]}"; do
    [[ "$entry" != mask::* ]] || mask="${entry#mask::}"
  done
  if ((${#entries[@]} == 0)); then
    node_refusal="the ACL of $d cannot be read"
    return 0
  fi
  for entry in "${entries[@]}"; do
    IFS=: read -r tag who perms <<<"$entry"
    [[ "$perms" == ?w? ]] && [[ "${mask:-rwx}" == ?w? ]] || continue
    case "$tag:$who" in
      user: | user:"$EUID" | user:0) ;;
      user:*)
        node_refusal="$d has the ACL entry user:$who:$perms ($(getent passwd "$who" | cut -d: -f1 || true)), which lets another user write to it; run setfacl -x u:$who $d"
        return 0
        ;;
      group:)
        node_own_group "$gid" && continue
        node_group_refusal "$d" "$gid" "ACL entry group::$perms" g-w
        return 0
        ;;
      group:*)
        node_own_group "$who" && continue
        node_refusal="$d has the ACL entry group:$who:$perms ($(node_group_name "$who")), which lets a group that is not yours alone write to it; run setfacl -x g:$who $d"
        return 0
        ;;
    esac
  done
  return 1
}

# node_private_path PATH [KIND]: PATH, where its links lead, and every folder
# above it belong to this user or to root, and nobody else can change them.
# KIND is "folder" (the default), "file" (PATH is a plain file, the node) or
# "parent" (a folder the cache will be made below). A folder others can write
# to is passed through only with the sticky bit (as /tmp has) and a folder of
# the user's or root's below it on the path: nobody else can rename, remove
# or replace that one. Sets node_checked to the resolved path and
# node_checked_stamp to its node_stamp; on a refusal sets node_refusal to
# which folder fails and what makes it pass.
node_private_path() {
  local kind="${2:-folder}" d="$1" resolved=no rows=() paths owner group mode dev ino size mtime ctime type i bits fix group_writable=()
  node_checked="" node_checked_stamp="" node_refusal=""
  case "$d" in /*) ;; *) d="$PWD/$d" ;; esac
  # The path as written is used while it names no link (the launcher's does
  # not, and each process started costs milliseconds); else where links lead.
  if [[ "$d" =~ //|/\.\.?(/|$) ]] || ! [ -e "$d" ]; then
    resolved=yes
    if ! d="$(realpath -e -- "$d" 2>/dev/null)"; then
      node_refusal="$1 cannot be looked at"
      return 1
    fi
  fi
  while :; do
    d="${d%/}"
    paths=()
    while :; do
      paths+=("${d:-/}")
      [ -n "$d" ] || break
      d="${d%/*}"
    done
    # lstat: a link among them is seen as one
    mapfile -t rows < <(stat -c "%u %g %a $node_stamp_format %F" -- "${paths[@]}" 2>/dev/null)
    if ((${#rows[@]} != ${#paths[@]})); then
      node_refusal="${paths[0]} changed while it was being checked"
      return 1
    fi
    [[ "${rows[*]}" == *"symbolic link"* ]] || break
    if [ "$resolved" = yes ]; then
      node_refusal="${paths[0]} changed while it was being checked"
      return 1
    fi
    resolved=yes
    if ! d="$(realpath -e -- "${paths[0]}" 2>/dev/null)"; then
      node_refusal="$1 cannot be looked at"
      return 1
    fi
  done
  node_checked="${paths[0]}"
  for i in "${!rows[@]}"; do
    read -r owner group mode dev ino size mtime ctime type <<<"${rows[i]}"
    d="${paths[i]}"
    ((i > 0)) || node_checked_stamp="$dev $ino $size $mtime $ctime"
    fix="set DWB_NODE_CACHE to a folder of your own"
    if [ "$owner" != "$EUID" ] && [ "$owner" != 0 ]; then
      node_refusal="$d belongs to user $owner; $fix"
      return 1
    fi
    case "$i:$kind:$type" in
      0:file:"regular file" | 0:folder:directory | 0:parent:directory | [1-9]*:*:directory) ;;
      *)
        node_refusal="$d is a $type, not a plain $([ "$i:$kind" = 0:file ] && echo file || echo folder)"
        return 1
        ;;
    esac
    bits=$((8#$mode))
    if ((bits & 8#022)) && ((bits & 8#1000)) && [ "$type" = directory ] && { ((i > 0)) || [ "$kind" = parent ]; }; then
      :  # sticky: only its owner (this user or root) can touch what is below
    elif ((bits & 8#002)); then
      ((bits & 8#1000)) && fix="make the node cache a folder of your own below it (DWB_NODE_CACHE)" || fix="run chmod go-w $d, or $fix"
      node_refusal="$d can be written by others (mode $mode); $fix"
      return 1
    elif ((bits & 8#020)); then
      group_writable+=("$i")
    fi
  done
  # Group write: an ACL's entries, else the group's. (Without group write in
  # the mode no ACL entry but the owner's can write either: the mode's group
  # bits are then the ACL's mask.)
  ((${#group_writable[@]})) || return 0
  fix="set DWB_NODE_CACHE to a folder of your own"
  local listed=() writable=()
  for i in "${group_writable[@]}"; do writable+=("${paths[i]}"); done
  # (one ls for them all: its "+" after the mode marks an ACL)
  mapfile -t listed < <(ls -ldUnb -- "${writable[@]}" 2>/dev/null)
  if ((${#listed[@]} != ${#writable[@]})); then
    node_refusal="${writable[0]} changed while it was being checked"
    return 1
  fi
  for i in "${!writable[@]}"; do
    d="${writable[i]}"
    read -r owner group mode _ <<<"${rows[group_writable[i]]}"
    if [ "${listed[i]:10:1}" = + ]; then
      if node_acl_lets_in "$d" "$group"; then
        node_refusal="$node_refusal, or $fix"
        return 1
      fi
    elif ! node_own_group "$group"; then
      node_group_refusal "$d" "$group" "mode $mode" go-w
      node_refusal="$node_refusal, or $fix"
      return 1
    fi
  done
}

# A node's stamp tells the file from any other and from its own earlier
# content: device, inode, size, modification and change times (a change time
# cannot be set back by a user).
node_stamp_format='%d %i %s %.9Y %.9Z'
node_stamp() { stat -c "$node_stamp_format" -- "$1" 2>/dev/null; }

node_is_pinned() {
  local node stamp_file kept="" before after sum
  node_path=""
  [ -n "$node_sha512" ] && [ ! -L "$1" ] || return 1
  node_private_path "$1" file || return 1
  node="$node_checked"
  # The entry keeps the stamp of the node it last hashed: the same file,
  # unchanged, is not hashed again (0.3-0.5 s a start).
  stamp_file="${node%/bin/node}/.verified"
  before="$node_checked_stamp"
  [ -f "$stamp_file" ] && read -r kept <"$stamp_file"
  if [ "$kept" != "$before" ]; then
    sum="$(sha512sum <"$node")" || return 1
    [ "${sum%% *}" = "$node_sha512" ] || return 1
    after="$(node_stamp "$node")" || return 1
    [ "$after" = "$before" ] || return 1
    # Kept where the entry can be written (a shared cache of root's is
    # hashed again on every start instead).
    if [ -w "${stamp_file%/*}" ]; then
      printf '%s\n' "$before" >"$stamp_file.$$" && mv -f -- "$stamp_file.$$" "$stamp_file" || rm -f -- "$stamp_file.$$"
    fi
  fi
  node_path="$node"
}

node_cache_dir() {
  local cache="${DWB_NODE_CACHE:-}" home="${HOME:-}" existing
  if [ -z "$cache" ]; then
    if [ -z "${XDG_CACHE_HOME:-}" ] && [ -z "$home" ]; then
      home="$(getent passwd "$EUID" | cut -d: -f6)" || home=""
      if [ -z "$home" ] || [ ! -d "$home" ]; then
        echo "HOME is not set and the account database names no home folder for user $EUID (\"$home\"): set HOME or DWB_NODE_CACHE to a folder of your own" >&2
        return 1
      fi
    fi
    cache="${XDG_CACHE_HOME:-$home/.cache}/dwellbook/node"
  fi
  case "$cache" in /*) ;; *) cache="$PWD/$cache" ;; esac
  # Nothing is made before the folders on the way pass: a cache refused
  # (another user's home, as under sudo -E) is left as it was.
  existing="$cache"
  while [ ! -e "$existing" ] && [ ! -L "$existing" ]; do existing="$(dirname -- "$existing")"; done
  if [ "$existing" != "$cache" ]; then
    if ! node_private_path "$existing" parent; then
      echo "the node cache $cache is not yours alone: $node_refusal" >&2
      return 1
    fi
    # Made below the folder that was checked, not through the links of the
    # path as written.
    local rest="${cache#"$existing"}"
    cache="${node_checked%/}/${rest#/}"
    (umask 077 && mkdir -p -- "$cache") || {
      echo "cannot make the node cache $cache" >&2
      return 1
    }
  fi
  if ! node_private_path "$cache"; then
    echo "the node cache $cache is not yours alone: $node_refusal" >&2
    return 1
  fi
  echo "$node_checked"
}
