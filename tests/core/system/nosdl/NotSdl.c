/* Stands where SDL's library is looked for, with none of its calls: the
   programs that find it run as on a machine without SDL. */
int GNotSdl = 0;
