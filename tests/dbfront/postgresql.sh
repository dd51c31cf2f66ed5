#!/usr/bin/env bash
# Runs the PostgreSQL test of test_dbfront inside a throwaway cluster made by
# pg_virtualenv (Debian postgresql-common); skipped (77) when it is missing.
# Usage: postgresql.sh <test_dbfront>
set -euo pipefail
if ! command -v pg_virtualenv >/dev/null; then
    echo "skipped: pg_virtualenv is missing (apt-get install postgresql postgresql-common odbc-postgresql)"
    exit 77
fi
exec pg_virtualenv "$1" --gtest_filter='KovConnectionDialogTest.Postgres*'
