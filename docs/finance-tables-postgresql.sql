-- The finance applications' tables as far as gatepass reads and writes them, for a PostgreSQL branch
-- database that has none yet (a test or training branch). On a real branch these tables belong to the
-- finance applications and exist already; `gatepass-admin check` names any table or column missing.
-- The station itself creates GENERATE and DAFTARAO at its first start.
--
--   psql -h HOST -U OWNER -d VANTORA_AR -f finance-tables-postgresql.sql

CREATE TABLE TBLUSER (
    namauser VARCHAR(30) NOT NULL PRIMARY KEY,
    password VARCHAR(50),
    level SMALLINT,
    share BOOLEAN,
    kodecab VARCHAR(10),
    progaccess VARCHAR(1),
    tanggal TIMESTAMP,
    namakomputer VARCHAR(30),
    ipkomputer VARCHAR(20),
    kodefinger TEXT,
    imgfinger BYTEA,
    accTABLE SMALLINT DEFAULT 0, accKHS SMALLINT DEFAULT 0, accSALES SMALLINT DEFAULT 0,
    accKASIR SMALLINT DEFAULT 0, accCOLLCASH SMALLINT DEFAULT 0, accKWITANSI SMALLINT DEFAULT 0,
    accASURANSI SMALLINT DEFAULT 0, accBPKB SMALLINT DEFAULT 0, accKLAIM SMALLINT DEFAULT 0,
    accTB SMALLINT DEFAULT 0, accADM SMALLINT DEFAULT 0, accUTILITY SMALLINT DEFAULT 0,
    accSISTEM SMALLINT DEFAULT 0, accAP SMALLINT DEFAULT 0, accKP SMALLINT DEFAULT 0,
    accREPORT SMALLINT DEFAULT 0, accAPPLCS SMALLINT DEFAULT 0, accAPPLLEGAL SMALLINT DEFAULT 0,
    accTABLEVCR SMALLINT DEFAULT 0, accADMAR SMALLINT DEFAULT 0, accBONUS SMALLINT DEFAULT 0,
    accSTNK SMALLINT DEFAULT 0, accWO SMALLINT DEFAULT 0, accPK SMALLINT DEFAULT 0,
    accKP1 SMALLINT DEFAULT 0, accKP2 SMALLINT DEFAULT 0, accGLKB SMALLINT DEFAULT 0
);
CREATE TABLE FINGERAO (
    kode VARCHAR(5) NOT NULL PRIMARY KEY,
    nama VARCHAR(50),
    fingerdata TEXT,
    fingerimg BYTEA,
    password VARCHAR(50)
);
CREATE TABLE TBLCABANG (kdcab VARCHAR(10) NOT NULL PRIMARY KEY, keterangan VARCHAR(50));
CREATE TABLE TBLKOLEKTOR (kdkolektor VARCHAR(5) NOT NULL PRIMARY KEY, keterangan VARCHAR(50));
CREATE TABLE TBLAO (kdao VARCHAR(5) NOT NULL PRIMARY KEY, keterangan VARCHAR(50));
CREATE TABLE TBLREGCABANG (kodescab VARCHAR(10) NOT NULL PRIMARY KEY);
CREATE TABLE HISGENERATE (
    USERID VARCHAR(30),
    MYKEY VARCHAR(10),
    NMKOMPUTER VARCHAR(30),
    STATUS VARCHAR(3),
    TGL_IN TIMESTAMP,
    TGL_OUT TIMESTAMP,
    password VARCHAR(255)
);
