#!/usr/bin/perl
# Walks an .NDX with Perl's XBase::Index and prints one entry per line in its order:
# the record number, a tab, and the key (hex bytes for character keys, %.17g for numbers).
use strict;
use warnings;
use XBase::Index;

my ($file, $type) = @ARGV;
die "usage: ndx_walk.pl FILE.NDX C|N\n" unless defined $type;
my $index = XBase::Index->new($file) or die XBase::Index->errstr;
$index->prepare_select;
while (my ($key, $rec) = $index->fetch) {
    if ($type eq 'C') {
        printf "%u\t%s\n", $rec, unpack('H*', $key);
    } else {
        printf "%u\t%.17g\n", $rec, $key;
    }
}
