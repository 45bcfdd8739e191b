-- Prescription sources (处方来源): the list the counter offers and appends to.

CREATE TABLE cfly (
    cflymx TEXT
);
