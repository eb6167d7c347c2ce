-- SQLite keeps any length in a varchar column: the checks refuse what the target's
-- varchar(n) refuses, counted in characters, and their names say which column it was.
CREATE TABLE IF NOT EXISTS TEST_P (
  PNUMBER varchar(50) NOT NULL CONSTRAINT "PNUMBER is longer than varchar(50)" CHECK (length(PNUMBER) <= 50),
  PNAME varchar(50) NULL CONSTRAINT "PNAME is longer than varchar(50)" CHECK (length(PNAME) <= 50),
  CONSTRAINT PK_TEST_P PRIMARY KEY (PNUMBER)
);
CREATE TABLE IF NOT EXISTS REQUIRE (
  RENUMBER varchar(12) NOT NULL CONSTRAINT "RENUMBER is longer than varchar(12)" CHECK (length(RENUMBER) <= 12),
  SERIAL numeric(18, 0) NOT NULL,
  PNUMBER varchar(20) NULL CONSTRAINT "PNUMBER is longer than varchar(20)" CHECK (length(PNUMBER) <= 20),
  PNAME varchar(50) NULL CONSTRAINT "PNAME is longer than varchar(50)" CHECK (length(PNAME) <= 50),
  LISTPRICE numeric(18, 3) NULL,
  QUODISCOUNT numeric(18, 3) NULL,
  QUODISPRICE numeric(18, 3) NULL,
  AMOUNT numeric(18, 3) NULL,
  LTCOST numeric(18, 3) NULL,
  EQUCOST numeric(18, 3) NULL,
  REMARK varchar(200) NULL CONSTRAINT "REMARK is longer than varchar(200)" CHECK (length(REMARK) <= 200),
  CTDT datetime NULL,
  CTRU varchar(8) NULL CONSTRAINT "CTRU is longer than varchar(8)" CHECK (length(CTRU) <= 8),
  LTRDT datetime NULL,
  LTRU varchar(8) NULL CONSTRAINT "LTRU is longer than varchar(8)" CHECK (length(LTRU) <= 8),
  CHECKED varchar(1) NULL CONSTRAINT "CHECKED is longer than varchar(1)" CHECK (length(CHECKED) <= 1),
  CHECKID varchar(8) NULL CONSTRAINT "CHECKID is longer than varchar(8)" CHECK (length(CHECKID) <= 8),
  CHECKDT datetime NULL,
  PUNUMBER varchar(12) NULL CONSTRAINT "PUNUMBER is longer than varchar(12)" CHECK (length(PUNUMBER) <= 12),
  SWTYPE varchar(1) NULL CONSTRAINT "SWTYPE is longer than varchar(1)" CHECK (length(SWTYPE) <= 1),
  SWNUMBER varchar(12) NULL CONSTRAINT "SWNUMBER is longer than varchar(12)" CHECK (length(SWNUMBER) <= 12),
  CONSTRAINT PK_REQUIRE PRIMARY KEY (RENUMBER, SERIAL)
);
