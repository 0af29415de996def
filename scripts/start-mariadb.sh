#!/usr/bin/env bash
# A throw-away MariaDB server for the tests of the external SQL source.
#
#   eval "$(bash scripts/start-mariadb.sh start)"   # starts it, prints "export" lines
#   bash scripts/start-mariadb.sh stop "$BARLABEL_TEST_MYSQL_DIR"
#
# The server keeps its data in a new temporary folder, listens on 127.0.0.1
# only (a free TCP port) and on a socket in that folder, and holds the test
# database and a user for it with a password made up for this run. The
# exported variables are BARLABEL_TEST_MYSQL_HOST, _PORT, _DATABASE, _USER,
# _PASSWORD and _DIR. Progress goes to standard error.
set -euo pipefail

log() { echo "start-mariadb: $*" >&2; }

free_port() {
  local p
  for _ in $(seq 1 50); do
    p=$((20000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return 0
    fi
  done
  return 1
}

start() {
  command -v mariadbd >/dev/null 2>&1 || PATH="$PATH:/usr/sbin"
  command -v mariadbd >/dev/null 2>&1 || { log "mariadbd not installed"; exit 1; }
  local dir port pass db user
  dir=$(mktemp -d "${TMPDIR:-/tmp}/barlabel-mariadb.XXXXXX")
  port=$(free_port)
  db=barlabel_test
  user=barlabel
  pass=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  mkdir -p "$dir/data"
  mariadb-install-db --no-defaults --datadir="$dir/data" --user="$(id -un)" \
    --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 \
    || { log "mariadb-install-db failed, see $dir/install.log"; exit 1; }
  mariadbd --no-defaults --datadir="$dir/data" --user="$(id -un)" \
    --socket="$dir/mysqld.sock" --port="$port" --bind-address=127.0.0.1 \
    --skip-name-resolve --pid-file="$dir/mysqld.pid" --log-error="$dir/error.log" \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
    --innodb-buffer-pool-size=16M --skip-log-bin >/dev/null 2>&1 &
  for _ in $(seq 1 100); do
    if mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot ping >/dev/null 2>&1; then
      break
    fi
    sleep 0.2
  done
  mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot ping >/dev/null 2>&1 \
    || { log "server did not start, see $dir/error.log"; exit 1; }
  mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot <<SQL
CREATE DATABASE $db CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
CREATE USER '$user'@'127.0.0.1' IDENTIFIED BY '$pass';
GRANT ALL PRIVILEGES ON $db.* TO '$user'@'127.0.0.1';
FLUSH PRIVILEGES;
SQL
  log "MariaDB on 127.0.0.1:$port, data in $dir"
  echo "export BARLABEL_TEST_MYSQL_HOST=127.0.0.1"
  echo "export BARLABEL_TEST_MYSQL_PORT=$port"
  echo "export BARLABEL_TEST_MYSQL_DATABASE=$db"
  echo "export BARLABEL_TEST_MYSQL_USER=$user"
  echo "export BARLABEL_TEST_MYSQL_PASSWORD=$pass"
  echo "export BARLABEL_TEST_MYSQL_DIR=$dir"
}

stop() {
  local dir=${1:-}
  [ -n "$dir" ] && [ -d "$dir" ] || return 0
  if [ -S "$dir/mysqld.sock" ]; then
    mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot shutdown >/dev/null 2>&1 || true
  fi
  if [ -f "$dir/mysqld.pid" ]; then
    local pid
    pid=$(cat "$dir/mysqld.pid")
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    kill "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}

case "${1:-start}" in
  start) start ;;
  stop) stop "${2:-}" ;;
  *) log "usage: $0 start | stop DIR"; exit 2 ;;
esac
