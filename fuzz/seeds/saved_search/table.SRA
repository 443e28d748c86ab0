Smiths, in Boston
 0 
 2 
1,8,1
NAME,*A,AND
SMITH
540,2,0
*DATE,>,OR
01/01/90
