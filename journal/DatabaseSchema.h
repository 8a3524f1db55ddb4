#pragma once

// provision's tables in a PostgreSQL database. The schema's name is fixed here and never
// taken from input; every value goes to the server as a parameter.
namespace DatabaseSchema {

inline constexpr int Version = 1;

// pg_advisory_xact_lock keys: one for creating the schema, one that every writer of the
// journal holds until its transaction ends. Every event is inserted under the second, so the
// events' ids grow in the order their transactions commit.
inline constexpr long long CreateLockKey = 0x7658333931350001LL;
inline constexpr long long JournalLockKey = 0x7658333931350002LL;

inline constexpr char Exists[] = "SELECT to_regclass('vx3915_journal.schema_version') IS NOT NULL";
inline constexpr char VersionOf[] = "SELECT max(version) FROM vx3915_journal.schema_version";

// The units and the values they took carry the columns that queries need; each event keeps its
// whole line, so that fields added later travel with it.
inline constexpr char Create[] = R"(
CREATE SCHEMA IF NOT EXISTS vx3915_journal;
CREATE TABLE vx3915_journal.schema_version (version integer NOT NULL);
INSERT INTO vx3915_journal.schema_version VALUES (1);
CREATE TABLE vx3915_journal.units (
    unit bigint PRIMARY KEY CHECK (unit > 0),
    bench text NOT NULL,
    port text NOT NULL,
    device_id text NOT NULL,
    reserved_time timestamptz);
CREATE TABLE vx3915_journal.handed_out (
    key text NOT NULL,
    value bigint NOT NULL,
    unit bigint NOT NULL REFERENCES vx3915_journal.units,
    sequenced boolean NOT NULL,
    UNIQUE (key, value));
CREATE TABLE vx3915_journal.events (
    id bigserial PRIMARY KEY,
    unit bigint NOT NULL REFERENCES vx3915_journal.units,
    event text NOT NULL CHECK (event IN ('reserved', 'done', 'failed')),
    time timestamptz,
    line jsonb NOT NULL);
CREATE UNIQUE INDEX events_one_reservation ON vx3915_journal.events (unit) WHERE event = 'reserved';
CREATE UNIQUE INDEX events_one_outcome ON vx3915_journal.events (unit) WHERE event <> 'reserved';
CREATE TABLE vx3915_journal.imports (
    digest text PRIMARY KEY,
    file text NOT NULL,
    units bigint NOT NULL,
    time timestamptz NOT NULL DEFAULT now());
)";

inline constexpr char Lock[] = "SELECT pg_advisory_xact_lock($1::bigint)";
inline constexpr char EventsAfter[] = "SELECT id, line::text FROM vx3915_journal.events WHERE id > $1::bigint ORDER BY id";
inline constexpr char AddUnit[] = "INSERT INTO vx3915_journal.units (unit, bench, port, device_id, reserved_time) "
                                  "VALUES ($1::bigint, $2, $3, $4, $5::timestamptz) ON CONFLICT (unit) DO NOTHING";
inline constexpr char AddValue[] = "INSERT INTO vx3915_journal.handed_out (key, value, unit, sequenced) "
                                   "VALUES ($1, $2::bigint, $3::bigint, $4::boolean)";
inline constexpr char AddEvent[] = "INSERT INTO vx3915_journal.events (unit, event, time, line) "
                                   "VALUES ($1::bigint, $2, $3::timestamptz, $4::jsonb)";
// An outcome from the spool may be in already: its first try was committed, but the answer lost.
inline constexpr char AddEventOnce[] = "INSERT INTO vx3915_journal.events (unit, event, time, line) "
                                       "VALUES ($1::bigint, $2, $3::timestamptz, $4::jsonb) ON CONFLICT DO NOTHING";
inline constexpr char UnitCount[] = "SELECT count(*) FROM vx3915_journal.units";
inline constexpr char ImportOf[] = "SELECT units FROM vx3915_journal.imports WHERE digest = $1";
inline constexpr char AddImport[] = "INSERT INTO vx3915_journal.imports (digest, file, units) VALUES ($1, $2, $3::bigint)";

} // namespace DatabaseSchema
