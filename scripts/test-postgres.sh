#!/usr/bin/env bash
# The throwaway PostgreSQL cluster of the test run.
#
#   test-postgres.sh start DIR   initdb into DIR/data and start the server,
#                                listening on a Unix socket in DIR only
#   test-postgres.sh stop DIR    stop the server and remove DIR
#   test-postgres.sh kill DIR    stop the server at once (no clean shutdown),
#                                keeping DIR so that "restart" can bring it back
#   test-postgres.sh restart DIR start the server of DIR again
#
# The superuser is "quillmark" and local connections are trusted, so the
# tests connect with postgresql://quillmark@/DBNAME?host=DIR. The server
# refuses to run as root; as root (CI) the cluster belongs to the postgres
# system user.
set -euo pipefail
usage="usage: test-postgres.sh start|stop|kill|restart DIR"
cmd=${1:?$usage}
dir=${2:?$usage}

bindir() {
    local b
    if command -v pg_config >/dev/null 2>&1 && b=$(pg_config --bindir 2>/dev/null) && [ -x "$b/initdb" ]; then
        echo "$b"
        return
    fi
    for b in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
        if [ -x "$b/initdb" ]; then
            echo "$b"
            return
        fi
    done
    if b=$(command -v initdb 2>/dev/null); then
        dirname "$b"
        return
    fi
    echo "test-postgres.sh: no PostgreSQL server programs found (run scripts/install-deps.sh)" >&2
    exit 1
}

BIN=$(bindir)
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

server_up() {
    as_owner "$BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null
}

case "$cmd" in
start)
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$BIN/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    chmod 700 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    as_owner "$BIN/initdb" -D "$dir/data" -U quillmark -A trust -E UTF8 --locale=C --no-sync >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2
        exit 1
    }
    # A throwaway cluster: no TCP port, the socket in DIR, no waiting for disks
    # (QM_PG_DURABLE=1 keeps the server's durable defaults, for benchmarks).
    cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$dir'
max_connections = 200
CONF
    if [ "${QM_PG_DURABLE:-0}" != 1 ]; then
        printf "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n" >>"$dir/data/postgresql.conf"
    fi
    server_up || {
        cat "$dir/server.log" >&2
        exit 1
    }
    ;;
restart)
    server_up
    ;;
kill)
    as_owner "$BIN/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    ;;
stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$BIN/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
