-- Run once, as the server's superuser, in the program's database (the grants are the database's
-- own):  sudo -u postgres psql -d pharmacy < pg-revoke-signals.sql
-- Every workstation logs in with the same role, and a role may end or cancel the sessions of its
-- own role; a stored universal query could then end every workstation's connection.
REVOKE EXECUTE ON FUNCTION pg_terminate_backend(integer, bigint) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION pg_cancel_backend(integer) FROM PUBLIC;
