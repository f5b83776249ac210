-- A kv table whose values are text: not a save file the game wrote.
CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT);
INSERT INTO kv VALUES('level', 'seven');
