-- A save file with the right table but some rows the game cannot use; the good rows must load.
CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL);
INSERT INTO kv VALUES('level', 7);
INSERT INTO kv VALUES('money', 5000000000);
INSERT INTO kv VALUES('sound', 'loud');
INSERT INTO kv VALUES('vibration', 1.5);
INSERT INTO kv VALUES(NULL, 3);
INSERT INTO kv VALUES('tutorial-sample', -2147483648);
