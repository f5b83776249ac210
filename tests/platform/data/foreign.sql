-- A database of something else entirely, handed to the game as its save file.
CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);
INSERT INTO notes(body) VALUES('not a save');
