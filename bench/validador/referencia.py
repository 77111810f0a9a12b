"""Reference rates: CPF and CNPJ checks written the way the popular Python
validation libraries write them (strip the punctuation, reject wrong lengths
and repeated digits, recompute both check digits). Reads one document a line
from the file named by argv[2] and prints the documents checked per second
of CPU time."""
import sys
import time


def limpa(doc):
    return "".join(c for c in doc if c.isdigit())


def cpf_valido(doc):
    doc = limpa(doc)
    if len(doc) != 11 or doc == doc[0] * 11:
        return False
    for n in (9, 10):
        soma = sum(int(doc[i]) * (n + 1 - i) for i in range(n))
        d = (soma * 10) % 11 % 10
        if d != int(doc[n]):
            return False
    return True


PESOS_CNPJ = [6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]


def cnpj_valido(doc):
    doc = limpa(doc)
    if len(doc) != 14 or doc == doc[0] * 14:
        return False
    for n in (12, 13):
        pesos = PESOS_CNPJ[13 - n:]
        soma = sum(int(doc[i]) * pesos[i] for i in range(n))
        r = soma % 11
        d = 0 if r < 2 else 11 - r
        if d != int(doc[n]):
            return False
    return True


def main():
    tipo, caminho = sys.argv[1], sys.argv[2]
    with open(caminho) as f:
        docs = f.read().split("\n")
    checa = cpf_valido if tipo == "cpf" else cnpj_valido
    inicio = time.thread_time()
    validos = sum(1 for d in docs if checa(d))
    tempo = time.thread_time() - inicio
    print(f"{len(docs) / tempo:.0f} {validos}")


main()
